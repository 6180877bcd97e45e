#include "render/span_list.h"

#include "render/arena.h"

namespace mb {

namespace {

// Makes r an end record; its link stays as it is.
void makeEndRecord(SpanRecord* r) {
  r->length = 0;
  r->lengthFloat = 0.0f;
  r->slopesValid = 0;
}

__m128 spanSlopes(SpanRecord* r) {
  if (!r->slopesValid) {
    storeColour(r->slopes, _mm_div_ps(_mm_sub_ps(loadColour(r->leftColour), loadColour(r->rightColour)),
                                      _mm_set1_ps(r->lengthFloat)));
    r->slopesValid = 1;
  }
  return loadColour(r->slopes);
}

// A fresh end record (length 0) linked directly behind r; null when the pool is exhausted.
SpanRecord* appendEndRecord(SpanRecord* r) {
  SpanRecord* end = allocSpan();
  if (!end) return nullptr;
  makeEndRecord(end);
  end->next = r->next;
  r->next = end;
  return end;
}

// Splits r after `length`: the new record behind it takes the rest, starting with r's value at the
// split point. r keeps its colours (the caller sets them). Null when the pool is exhausted.
SpanRecord* splitSpan(SpanRecord* r, int32_t length, float lengthFloat) {
  SpanRecord* n = allocSpan();
  if (!n) return nullptr;
  n->next = r->next;
  r->next = n;
  n->length = r->length - length;
  n->lengthFloat = r->lengthFloat - lengthFloat;
  n->slopesValid = 0;
  if (r->length > kPixelLength) {
    const __m128 slopes = spanSlopes(r);
    const __m128 right = loadColour(r->rightColour);
    storeColour(n->leftColour, _mm_add_ps(right, _mm_mul_ps(slopes, _mm_set1_ps(n->lengthFloat))));
    if (n->length > kPixelLength) {
      storeColour(n->rightColour, right);
      storeColour(n->slopes, slopes);
      n->slopesValid = 1;
    }
  } else {
    copyColour(n->leftColour, r->leftColour);
  }
  r->length = length;
  r->lengthFloat = lengthFloat;
  return n;
}

}  // namespace

void resetSpanList(SpanRecord* r) {
  if (SpanRecord* first = r->next) {
    SpanRecord* last = first;
    while (last->next) last = last->next;
    releaseSpans(first, last);
  }
  r->next = nullptr;
  makeEndRecord(r);
}

SpanRecord* newSpanList() {
  SpanRecord* head = allocSpan();
  SpanRecord* spare = head ? allocSpan() : nullptr;
  if (!spare) {
    if (head) releaseSpans(head, head);
    return nullptr;
  }
  makeEndRecord(head);
  makeEndRecord(spare);
  head->next = spare;
  spare->next = nullptr;
  return head;
}

SpanRecord* addIntervalSpans(SpanRecord* p, int32_t length, const float v0[4], const float v1[4], float w,
                             bool nothingOpen) {
  const bool longInterval = nothingOpen || length > kPixelLength;
  const float total = static_cast<float>(length);
  const __m128 weight = _mm_set1_ps(w);
  const __m128 right = loadColour(v1);
  const __m128 change = _mm_sub_ps(loadColour(v0), right);
  const __m128 flat = _mm_mul_ps(weight, loadColour(v0));
  const __m128 totalVector = _mm_set1_ps(total);
  // The added value at distance d before the interval's right end.
  auto valueAt = [&](float d) {
    if (!longInterval) return flat;
    return _mm_mul_ps(weight, _mm_add_ps(right, _mm_div_ps(_mm_mul_ps(change, _mm_set1_ps(d)), totalVector)));
  };
  auto addTo = [](float colour[4], __m128 value) { storeColour(colour, _mm_add_ps(loadColour(colour), value)); };
  SpanRecord* r = p;
  if (r->length == 0) {
    SpanRecord* end = appendEndRecord(r);
    if (!end) return r;  // no room: the interval is not recorded
    r->length = length;
    r->lengthFloat = total;
    storeColour(r->leftColour, flat);
    if (longInterval) {
      storeColour(r->rightColour, _mm_mul_ps(weight, right));
      r->slopesValid = 0;
    }
    return end;
  }
  int32_t remaining = length;
  float remainingFloat = total;
  for (;;) {
    if (r->length == 0) {
      // The list ended early (only after a failed allocation): the rest becomes one record.
      SpanRecord* end = appendEndRecord(r);
      if (!end) return r;
      r->length = remaining;
      r->lengthFloat = remainingFloat;
      storeColour(r->leftColour, valueAt(remainingFloat));
      storeColour(r->rightColour, valueAt(0.0f));
      r->slopesValid = 0;
      return end;
    }
    if (r->length > remaining) {
      if (SpanRecord* n = splitSpan(r, remaining, remainingFloat)) {
        addTo(r->leftColour, valueAt(remainingFloat));
        if (longInterval) {
          storeColour(r->rightColour, _mm_add_ps(loadColour(n->leftColour), valueAt(0.0f)));
          r->slopesValid = 0;
        }
        return n;
      }
      // No room to split: the interval's value covers the whole record instead.
    }
    if (r->length >= remaining) {
      addTo(r->leftColour, valueAt(remainingFloat));
      if (longInterval) {
        addTo(r->rightColour, valueAt(0.0f));
        r->slopesValid = 0;
      }
      return r->next;
    }
    addTo(r->leftColour, valueAt(remainingFloat));
    remaining -= r->length;
    remainingFloat -= r->lengthFloat;
    if (r->length > kPixelLength) {
      addTo(r->rightColour, valueAt(remainingFloat));
      r->slopesValid = 0;
    }
    r = r->next;
  }
}

namespace {

RowChunk* takeRowChunk() {
  auto* chunk = static_cast<RowChunk*>(gRenderArena.freeRowChunks);
  if (chunk)
    gRenderArena.freeRowChunks = chunk->next;
  else if (!(chunk = static_cast<RowChunk*>(takeSpanBlock(sizeof(RowChunk)))))
    return nullptr;
  chunk->next = nullptr;
  chunk->count = 0;
  return chunk;
}

void releaseRowChunk(RowChunk* chunk) {
  chunk->next = static_cast<RowChunk*>(gRenderArena.freeRowChunks);
  gRenderArena.freeRowChunks = chunk;
}

// Where compositeBehind writes: the free places of the list's last chunk.
struct RowWriter {
  RowSpanList* list;
  RowSpan* at;
  RowSpan* end;
  RowSpan* lastPiece;

  explicit RowWriter(RowSpanList* l) : list(l), at(nullptr), end(nullptr), lastPiece(nullptr) {
    if (RowChunk* c = l->last) {
      at = c->spans + c->count;
      end = c->spans + kRowChunkSpans;
      if (c->count > 0) lastPiece = at - 1;
    }
  }
  void close() {
    if (list->last) list->last->count = static_cast<int32_t>(at - list->last->spans);
  }
  // Room for one piece; without it the piece's length goes to the piece before it.
  RowSpan* next(int32_t length) {
    if (at == end) {
      close();
      RowChunk* chunk = takeRowChunk();
      if (!chunk) {
        gRenderArena.rowOverflow = true;
        if (lastPiece) lastPiece->length += length;
        return nullptr;
      }
      if (list->last)
        list->last->next = chunk;
      else
        list->first = chunk;
      list->last = chunk;
      at = chunk->spans;
      end = at + kRowChunkSpans;
    }
    lastPiece = at;
    return at++;
  }
  void emit(int32_t length, __m128 left, __m128 right) {
    if (RowSpan* r = next(length)) {
      storeColour(r->leftColour, left);
      storeColour(r->rightColour, right);
      r->length = length;
    }
  }
};

}  // namespace

bool appendRowSpan(RowSpanList* list, const RowSpan& piece) {
  RowWriter writer(list);
  RowSpan* r = writer.next(0);
  if (r) *r = piece;
  writer.close();
  return r != nullptr;
}

void emptyRowList(RowSpanList* list) {
  if (list->first) {
    list->last->next = static_cast<RowChunk*>(gRenderArena.freeRowChunks);
    gRenderArena.freeRowChunks = list->first;
  }
  list->first = list->last = nullptr;
}

void compositeBehind(RowComposite& row, SpanRecord* s) {
  if (!row.started) {
    row.started = true;
    emptyRowList(row.out);
  }
  RowWriter out(row.out);
  RowSpanList* inList = row.in;
  const RowSpan* in = inList->first ? inList->first->spans + row.next : nullptr;
  const RowSpan* inEnd = inList->first ? inList->first->spans + inList->first->count : nullptr;
  const bool longS = s->length > kPixelLength;
  const __m128 sLeft = loadColour(s->leftColour);
  const __m128 sRight = loadColour(s->rightColour);
  __m128 sSlopes = _mm_setzero_ps();
  bool sSlopesTaken = false;
  int32_t remaining = s->length;
  __m128 current = sLeft;
  // The piece being worked on: the held part of an input piece, or the next input piece. Lengths
  // are whole numbers below 2^24, so a length as a float is exact, as the lists' float lengths are.
  SpanRecord& h = row.held;
  int32_t length;
  __m128 left, right, slopes = _mm_setzero_ps();
  bool slopesValid = false;
  auto take = [&]() -> bool {
    if (row.holding) {
      row.holding = false;
      length = h.length;
      left = loadColour(h.leftColour);
      right = loadColour(h.rightColour);
      slopesValid = h.slopesValid != 0;
      if (slopesValid) slopes = loadColour(h.slopes);
      return true;
    }
    while (in == inEnd) {
      // The first chunk is passed: it goes back to the free chain.
      RowChunk* passed = inList->first;
      if (!passed) return false;
      inList->first = passed->next;
      if (!inList->first) inList->last = nullptr;
      releaseRowChunk(passed);
      in = inList->first ? inList->first->spans : nullptr;
      inEnd = inList->first ? in + inList->first->count : nullptr;
    }
    length = in->length;
    left = loadColour(in->leftColour);
    right = loadColour(in->rightColour);
    slopesValid = false;
    ++in;
    return true;
  };
  for (;;) {
    if (!take()) {
      // Past the end of the row so far: the row takes the rest of S.
      out.emit(remaining, current, remaining > kPixelLength ? sRight : current);
      break;
    }
    if (length > remaining) {
      // S ends inside the piece: its rest, with the piece's value at the split, stays held.
      const int32_t restLength = length - remaining;
      __m128 restLeft = left;
      h.slopesValid = 0;
      if (length > kPixelLength) {
        if (!slopesValid) slopes = _mm_div_ps(_mm_sub_ps(left, right), _mm_set1_ps(static_cast<float>(length)));
        restLeft = _mm_add_ps(right, _mm_mul_ps(slopes, _mm_set1_ps(static_cast<float>(restLength))));
        if (restLength > kPixelLength) {
          storeColour(h.slopes, slopes);
          h.slopesValid = 1;
        }
      }
      h.length = restLength;
      storeColour(h.leftColour, restLeft);
      storeColour(h.rightColour, right);
      row.holding = true;
      out.emit(remaining, behind(left, current), remaining > kPixelLength ? behind(restLeft, sRight) : right);
      break;
    }
    if (length == remaining) {
      out.emit(remaining, behind(left, current), remaining > kPixelLength ? behind(right, sRight) : right);
      break;
    }
    remaining -= length;
    // S's value where the piece ends (its slopes are worked out the first time one is needed).
    __m128 atRight = sLeft;
    if (longS) {
      if (!sSlopesTaken) {
        sSlopes = spanSlopes(s);
        sSlopesTaken = true;
      }
      atRight = _mm_add_ps(sRight, _mm_mul_ps(sSlopes, _mm_set1_ps(static_cast<float>(remaining))));
    }
    out.emit(length, behind(left, current), length > kPixelLength ? behind(right, atRight) : right);
    current = atRight;
  }
  out.close();
  row.next = inList->first ? static_cast<int32_t>(in - inList->first->spans) : 0;
}

bool endRowComposite(RowComposite& row) {
  if (!row.started) return false;
  RowWriter out(row.out);
  if (row.holding) out.emit(row.held.length, loadColour(row.held.leftColour), loadColour(row.held.rightColour));
  for (RowChunk* c = row.in->first; c; c = c->next)
    for (int32_t i = c == row.in->first ? row.next : 0; i < c->count; ++i)
      out.emit(c->spans[i].length, loadColour(c->spans[i].leftColour), loadColour(c->spans[i].rightColour));
  out.close();
  emptyRowList(row.in);
  return true;
}

}  // namespace mb
