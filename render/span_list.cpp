#include "render/span_list.h"

#include "render/arena.h"

namespace mb {

namespace {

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

void makeEndRecord(SpanRecord* r) {
  r->length = 0;
  r->lengthFloat = 0.0f;
  r->slopesValid = 0;
}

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

SpanRecord* compositeBehind(SpanRecord* q, SpanRecord* s) {
  // S's slopes are needed only where a row record ends inside S; they are computed there.
  const bool longS = s->length > kPixelLength;
  int32_t remaining = s->length;
  float remainingFloat = s->lengthFloat;
  __m128 current = loadColour(s->leftColour);
  SpanRecord* r = q;
  for (;;) {
    if (r->length == 0) {
      SpanRecord* end = appendEndRecord(r);
      if (!end) return r;
      r->length = remaining;
      r->lengthFloat = remainingFloat;
      storeColour(r->leftColour, current);
      if (remaining > kPixelLength) copyColour(r->rightColour, s->rightColour);
      r->slopesValid = 0;
      return end;
    }
    if (r->length > remaining) {
      if (SpanRecord* n = splitSpan(r, remaining, remainingFloat)) {
        storeColour(r->leftColour, behind(loadColour(r->leftColour), current));
        if (remaining > kPixelLength) {
          storeColour(r->rightColour, behind(loadColour(n->leftColour), loadColour(s->rightColour)));
          r->slopesValid = 0;
        }
        return n;
      }
    }
    if (r->length >= remaining) {
      storeColour(r->leftColour, behind(loadColour(r->leftColour), current));
      if (remaining > kPixelLength)
        storeColour(r->rightColour, behind(loadColour(r->rightColour), loadColour(s->rightColour)));
      r->slopesValid = 0;
      return r->next;
    }
    storeColour(r->leftColour, behind(loadColour(r->leftColour), current));
    remaining -= r->length;
    remainingFloat -= r->lengthFloat;
    const __m128 atRight = longS ? _mm_add_ps(loadColour(s->rightColour),
                                              _mm_mul_ps(spanSlopes(s), _mm_set1_ps(remainingFloat)))
                                 : loadColour(s->leftColour);
    if (r->length > kPixelLength) {
      storeColour(r->rightColour, behind(loadColour(r->rightColour), atRight));
      r->slopesValid = 0;
    }
    current = atRight;
    r = r->next;
  }
}

}  // namespace mb
