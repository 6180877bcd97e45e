#include "render/span_list.h"

#include "render/arena.h"

namespace mb {

namespace {

void computeSpanSlopes(SpanRecord* r) {
  for (int c = 0; c < 4; ++c) r->slopes[c] = (r->leftColour[c] - r->rightColour[c]) / r->lengthFloat;
  r->slopesValid = 1;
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
    if (!r->slopesValid) computeSpanSlopes(r);
    for (int c = 0; c < 4; ++c) n->leftColour[c] = r->rightColour[c] + r->slopes[c] * n->lengthFloat;
    if (n->length > kPixelLength) {
      copyColour(n->rightColour, r->rightColour);
      copyColour(n->slopes, r->slopes);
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
  // The added value at distance d before the interval's right end.
  auto valueAt = [&](float d, float out[4]) {
    for (int c = 0; c < 4; ++c) out[c] = longInterval ? w * (v1[c] + (v0[c] - v1[c]) * d / total) : w * v0[c];
  };
  SpanRecord* r = p;
  if (r->length == 0) {
    SpanRecord* end = appendEndRecord(r);
    if (!end) return r;  // no room: the interval is not recorded
    r->length = length;
    r->lengthFloat = total;
    for (int c = 0; c < 4; ++c) r->leftColour[c] = w * v0[c];
    if (longInterval) {
      for (int c = 0; c < 4; ++c) r->rightColour[c] = w * v1[c];
      r->slopesValid = 0;
    }
    return end;
  }
  int32_t remaining = length;
  float remainingFloat = total;
  float value[4];
  for (;;) {
    if (r->length == 0) {
      // The list ended early (only after a failed allocation): the rest becomes one record.
      SpanRecord* end = appendEndRecord(r);
      if (!end) return r;
      r->length = remaining;
      r->lengthFloat = remainingFloat;
      valueAt(remainingFloat, r->leftColour);
      valueAt(0.0f, r->rightColour);
      r->slopesValid = 0;
      return end;
    }
    if (r->length > remaining) {
      if (SpanRecord* n = splitSpan(r, remaining, remainingFloat)) {
        valueAt(remainingFloat, value);
        for (int c = 0; c < 4; ++c) r->leftColour[c] += value[c];
        if (longInterval) {
          valueAt(0.0f, value);
          for (int c = 0; c < 4; ++c) r->rightColour[c] = n->leftColour[c] + value[c];
          r->slopesValid = 0;
        }
        return n;
      }
      // No room to split: the interval's value covers the whole record instead.
    }
    if (r->length >= remaining) {
      valueAt(remainingFloat, value);
      for (int c = 0; c < 4; ++c) r->leftColour[c] += value[c];
      if (longInterval) {
        valueAt(0.0f, value);
        for (int c = 0; c < 4; ++c) r->rightColour[c] += value[c];
        r->slopesValid = 0;
      }
      return r->next;
    }
    valueAt(remainingFloat, value);
    for (int c = 0; c < 4; ++c) r->leftColour[c] += value[c];
    remaining -= r->length;
    remainingFloat -= r->lengthFloat;
    if (r->length > kPixelLength) {
      valueAt(remainingFloat, value);
      for (int c = 0; c < 4; ++c) r->rightColour[c] += value[c];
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
  float current[4];
  copyColour(current, s->leftColour);
  SpanRecord* r = q;
  for (;;) {
    if (r->length == 0) {
      SpanRecord* end = appendEndRecord(r);
      if (!end) return r;
      r->length = remaining;
      r->lengthFloat = remainingFloat;
      copyColour(r->leftColour, current);
      if (remaining > kPixelLength) copyColour(r->rightColour, s->rightColour);
      r->slopesValid = 0;
      return end;
    }
    if (r->length > remaining) {
      if (SpanRecord* n = splitSpan(r, remaining, remainingFloat)) {
        compositeColourBehind(r->leftColour, current);
        if (remaining > kPixelLength) {
          copyColour(r->rightColour, n->leftColour);
          compositeColourBehind(r->rightColour, s->rightColour);
          r->slopesValid = 0;
        }
        return n;
      }
    }
    if (r->length >= remaining) {
      compositeColourBehind(r->leftColour, current);
      if (remaining > kPixelLength) compositeColourBehind(r->rightColour, s->rightColour);
      r->slopesValid = 0;
      return r->next;
    }
    compositeColourBehind(r->leftColour, current);
    remaining -= r->length;
    remainingFloat -= r->lengthFloat;
    float atRight[4];
    if (longS) {
      if (!s->slopesValid) computeSpanSlopes(s);
      for (int c = 0; c < 4; ++c) atRight[c] = s->rightColour[c] + s->slopes[c] * remainingFloat;
    } else {
      copyColour(atRight, s->leftColour);
    }
    if (r->length > kPixelLength) {
      compositeColourBehind(r->rightColour, atRight);
      r->slopesValid = 0;
    }
    copyColour(current, atRight);
    r = r->next;
  }
}

}  // namespace mb
