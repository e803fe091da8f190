/*
 * Turns the one-pixel frame of a decoded image into nine-patch data. do_9patch() scans the top and
 * left edges for stretch regions and the bottom and right ones for padding and layout bounds, with
 * tick_type() classifying each frame pixel. It then estimates the outline from the pixels inside,
 * strips the frame and computes one colour hint per patch. The order matters: the edge scans and
 * get_outline() need the frame in `rows`, while patchCount() and fillColors() work on the
 * frame-less size. A problem either stops a scan at once or is kept as a pending message that
 * fails the image near the end.
 */
#include "images/NinePatch.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "common/DeferredOutput.h"

using namespace quorvex;

namespace {

const char kTooManyPatches[] = "Too many rows and columns in 9-patch perimeter";

// Packs the bytes with red lowest, whatever the byte order of the host, so that the result
// compares with the COLOR_ constants.
uint32_t pixelValue(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One edge of the frame: its pixels 0..length-1, corners included.
struct Edge {
  std::function<const uint8_t*(int)> pixel;
  int length;
};

Edge rowEdge(const image_info& image, uint32_t y) {
  const uint8_t* row = image.rows[y];
  return {[row](int i) { return row + 4 * i; }, static_cast<int>(image.width)};
}

Edge columnEdge(const image_info& image, uint32_t x) {
  const std::vector<uint8_t*>& rows = image.rows;
  // Holds a reference to the image's row list, so the edge must be used before removeFrame()
  // changes that list and must not outlive the image.
  return {[&rows, x](int i) { return rows[i] + 4 * x; }, static_cast<int>(image.height)};
}

// Where an edge scan stopped on a problem.
struct EdgeError {
  const char* message = nullptr;
  int pixel = -1;  // -1 when the problem is not at one pixel
};

// Finds the marked regions along pixels 1..length-2 of an edge, appending a
// start and an end (exclusive, in frame-less coordinates) per region to
// `divs`. Only one region is accepted unless `multipleAllowed`.
// `pendingError` receives a classification message that did not stop the
// scan (the offending pixel was a tick, and so was every pixel after it).
bool getTicks(const Edge& edge, bool transparent, bool required, bool multipleAllowed,
              std::vector<int32_t>* divs, EdgeError* error, const char** pendingError) {
  enum { kStart, kInside, kOutside } state = kStart;
  // Never reset during the scan: tick_type() writes it only on a problem, so once it is set the
  // next pixel that is not a tick ends the scan with an error.
  const char* message = nullptr;
  for (int i = 1; i < edge.length - 1; ++i) {
    if (tick_type(edge.pixel(i), transparent, &message) == TICK_TYPE_TICK) {
      if (state == kStart || (state == kOutside && multipleAllowed)) {
        divs->push_back(i - 1);
        // A provisional end, right for a region that runs up to the corner. With length 12 and
        // ticks at pixels 3 to 5, pixel 3 pushes 2 and 10, and pixel 6 then corrects the end to 5,
        // giving [2, 5).
        divs->push_back(edge.length - 2);
        state = kInside;
      } else if (state == kOutside) {
        *error = {"Can't have more than one marked region along edge", i};
        return false;
      }
    } else if (message != nullptr) {
      *error = {message, i};
      return false;
    } else if (state == kInside) {
      divs->back() = i - 1;
      state = kOutside;
    }
  }
  if (required && divs->empty()) {
    *error = {"No marked region found along edge", -1};
    return false;
  }
  // The first pending message wins; later edges do not overwrite it.
  if (message != nullptr && *pendingError == nullptr) *pendingError = message;
  return true;
}

// The run of layout-bounds ticks at each end of an edge, as counts of pixels.
void getLayoutBounds(const Edge& edge, bool transparent, int32_t* outStart, int32_t* outEnd,
                     const char** pendingError) {
  const char* message = nullptr;
  auto isBound = [&](int i) {
    return tick_type(edge.pixel(i), transparent, &message) == TICK_TYPE_LAYOUT_BOUNDS;
  };
  *outStart = 0;
  *outEnd = 0;
  // Counts inwards from pixel 1 and stops at the first other pixel. With length 12 and bounds
  // ticks at pixels 1, 2 and 10, the start is 2 and the end is 1.
  for (int i = 1; i <= edge.length - 2 && isBound(i); ++i) ++*outStart;
  if (isBound(edge.length - 2)) {
    ++*outEnd;
    for (int i = edge.length - 3; i >= 2 && isBound(i); --i) ++*outEnd;
  }
  if (message != nullptr && *pendingError == nullptr) *pendingError = message;
}

// Walks from (x, y) by (dX, dY) until x reaches endX or y reaches endY
// (an axis that does not move never ends the walk) and answers how many
// steps in the first pixel of the highest alpha lies; an opaque pixel ends
// the walk early.
int findMaxOpacity(const std::vector<uint8_t*>& rows, int x, int y, int endX, int endY, int dX,
                   int dY) {
  // An axis with a step of 0 always passes, which is why callers can give -1 as the end of the
  // axis that stands still.
  auto before = [](int v, int end, int d) { return d == 0 || (d > 0 ? v < end : v > end); };
  uint8_t maxAlpha = 0;
  int result = 0;
  for (int step = 0; before(x, endX, dX) && before(y, endY, dY); x += dX, y += dY, ++step) {
    const uint8_t alpha = rows[y][4 * x + 3];
    // Strictly greater, so the first of several equal pixels counts: alphas 0, 128, 128 answer 1,
    // and a wholly transparent run answers 0.
    if (alpha > maxAlpha) {
      maxAlpha = alpha;
      result = step;
    }
    if (alpha == 0xFF) break;
  }
  return result;
}

// `endX` is exclusive, and an empty range answers 0; maxAlphaOverColumn() does the same down a
// column.
uint8_t maxAlphaOverRow(const uint8_t* row, int startX, int endX) {
  uint8_t maxAlpha = 0;
  for (int x = startX; x < endX; ++x) maxAlpha = std::max(maxAlpha, row[4 * x + 3]);
  return maxAlpha;
}

uint8_t maxAlphaOverColumn(const std::vector<uint8_t*>& rows, int x, int startY, int endY) {
  uint8_t maxAlpha = 0;
  for (int y = startY; y < endY; ++y) maxAlpha = std::max(maxAlpha, rows[y][4 * x + 3]);
  return maxAlpha;
}

// The hint of the patch [left, right) x [top, bottom) of the frame-less image.
uint32_t getColor(const std::vector<uint8_t*>& rows, int left, int top, int right, int bottom) {
  if (left >= right || top >= bottom) return Res_png_9patch::TRANSPARENT_COLOR;
  const uint8_t* color = rows[top] + 4 * left;
  const uint32_t first = pixelValue(color);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const uint8_t* p = rows[y] + 4 * x;
      // When the first pixel is fully transparent only alpha is compared, since the colour bytes
      // of invisible pixels may differ. Otherwise all four bytes must match the first pixel.
      if (color[3] == 0 ? p[3] != 0 : pixelValue(p) != first) return Res_png_9patch::NO_COLOR;
    }
  }
  if (color[3] == 0) return Res_png_9patch::TRANSPARENT_COLOR;
  // The hint is packed as ARGB, unlike pixelValue(): bytes 11 22 33 FF (hex) become 0xFF112233
  // here but 0xFF332211 there.
  return (static_cast<uint32_t>(color[3]) << 24) | (static_cast<uint32_t>(color[0]) << 16) |
         (static_cast<uint32_t>(color[1]) << 8) | color[2];
}

// The number of patches along one axis: a division at 0 or at the end adds
// no fixed patch there.
int64_t patchCount(const std::vector<int32_t>& divs, uint32_t size) {
  // `divs` must not be empty. For size 10, {2, 5} makes 3 patches, {0, 5} makes 2 and {0, 10}
  // makes 1.
  int64_t count = static_cast<int64_t>(divs.size()) + 1;
  if (divs.front() == 0) --count;
  if (divs.back() == static_cast<int32_t>(size)) --count;
  return count;
}

// One hint per patch, row by row.
void fillColors(image_info* image) {
  const int w = static_cast<int>(image->width);
  const int h = static_cast<int>(image->height);
  const std::vector<int32_t>& xDivs = image->xDivs;
  const std::vector<int32_t>& yDivs = image->yDivs;
  const size_t numColors = image->colors.size();
  size_t index = 0;
  int top = 0;
  // Starting at 1 skips the empty span before a division at 0, and `top < h` ends the loop when
  // the last division is the image's edge. The columns below work the same way, so the patches
  // visited are those patchCount() counted.
  for (size_t j = yDivs.front() == 0 ? 1 : 0; j <= yDivs.size() && top < h; ++j) {
    const int bottom = j == yDivs.size() ? h : yDivs[j];
    int left = 0;
    for (size_t i = xDivs.front() == 0 ? 1 : 0; i <= xDivs.size() && left < w; ++i) {
      const int right = i == xDivs.size() ? w : xDivs[i];
      if (index < numColors)
        image->colors[index++] = getColor(image->rows, left, top, right, bottom);
      left = right;
    }
    top = bottom;
  }
}

void removeFrame(image_info* image) {
  const uint32_t h = image->height - 2;
  image->rows.resize(h);
  // Row y + 1 of the block skips the frame's top row, and 4 bytes skip its left pixel. Only
  // pointers change, so no pixel is moved. Both sizes must be at least 3, which do_9patch() has
  // checked.
  for (uint32_t y = 0; y < h; ++y) image->rows[y] = image->allocRows[y + 1] + 4;
  image->width -= 2;
  image->height = h;
}

// Always answers UNKNOWN_ERROR, so that callers can return the call itself. A null `edge` leaves
// out the line about the place.
status_t reportMalformed(const char* imageName, const char* message, const char* edge, int pixel) {
  reportf(stderr, "ERROR: 9-patch image %s malformed.\n       %s.\n", imageName, message);
  if (edge != nullptr) {
    if (pixel >= 0) {
      reportf(stderr, "       Found at pixel #%d along %s edge.\n", pixel, edge);
    } else {
      reportf(stderr, "       Found along %s edge.\n", edge);
    }
  }
  return UNKNOWN_ERROR;
}

}  // namespace

// `outError` is written only on a problem and never cleared, so callers must set it to null first.
// The type returned alongside it decides what getTicks() does: a tick lets the scan continue with
// the message pending, anything else stops it.
tick_type_t tick_type(const uint8_t* p, bool transparent, const char** outError) {
  const uint32_t color = pixelValue(p);
  const bool colored = p[0] != 0 || p[1] != 0 || p[2] != 0;
  if (transparent) {
    if (p[3] == 0) return TICK_TYPE_NONE;
    if (color == COLOR_LAYOUT_BOUNDS_TICK) return TICK_TYPE_LAYOUT_BOUNDS;
    if (color == COLOR_TICK) return TICK_TYPE_TICK;
    if (p[3] != 0xFF) {
      *outError = "Frame pixels must be either solid or transparent (not intermediate alphas)";
      return TICK_TYPE_NONE;
    }
    *outError = "Ticks in transparent frame must be black or red";
    // Still a tick, so the region goes on and the wrong colour is reported only after the rest of
    // the frame has been examined.
    return TICK_TYPE_TICK;
  }
  // Does not return: the pixel is still classified below, and a colour error there replaces this
  // message.
  if (p[3] != 0xFF) *outError = "White frame must be a solid color (no alpha)";
  if (color == COLOR_WHITE) return TICK_TYPE_NONE;
  if (color == COLOR_TICK) return TICK_TYPE_TICK;
  if (color == COLOR_LAYOUT_BOUNDS_TICK) return TICK_TYPE_LAYOUT_BOUNDS;
  if (colored) {
    *outError = "Ticks in white frame must be black or red";
    return TICK_TYPE_NONE;
  }
  return TICK_TYPE_TICK;
}

// Needs the frame still in place: the pixels inside it run from 1 to w - 2 and from 1 to h - 2.
// Each inset is measured along the middle row or column, from the frame towards the centre.
void get_outline(image_info* image) {
  const std::vector<uint8_t*>& rows = image->rows;
  const int w = static_cast<int>(image->width);
  const int h = static_cast<int>(image->height);
  const int midX = w / 2;
  const int midY = h / 2;
  const int endX = w - 2;
  const int endY = h - 2;

  image->outlineInsetsLeft = image->outlineInsetsRight = 0;
  image->outlineInsetsTop = image->outlineInsetsBottom = 0;
  if (w > 4) {
    // With w = 12 the left scan covers pixels 1 to 5 and the right one 10 down to 7. A first
    // opaque pixel at 3 gives a left inset of 2.
    image->outlineInsetsLeft = findMaxOpacity(rows, 1, midY, midX, -1, 1, 0);
    image->outlineInsetsRight = findMaxOpacity(rows, endX, midY, midX, -1, -1, 0);
  }
  if (h > 4) {
    image->outlineInsetsTop = findMaxOpacity(rows, midX, 1, -1, midY, 0, 1);
    image->outlineInsetsBottom = findMaxOpacity(rows, midX, endY, -1, midY, 0, -1);
  }

  const int innerStartX = 1 + image->outlineInsetsLeft;
  const int innerStartY = 1 + image->outlineInsetsTop;
  const int innerEndX = endX - image->outlineInsetsRight;
  const int innerEndY = endY - image->outlineInsetsBottom;
  const int innerMidX = (innerEndX + innerStartX) / 2;
  const int innerMidY = (innerEndY + innerStartY) / 2;

  image->outlineAlpha = std::max(maxAlphaOverRow(rows[innerMidY], innerStartX, innerEndX),
                                 maxAlphaOverColumn(rows, innerMidX, innerStartY, innerEndY));
  // Follows the diagonal from the top left corner of the inset rectangle towards its middle; an
  // inset of 2 steps gives a radius of about 6.83.
  const int diagonalInset =
      findMaxOpacity(rows, innerStartX, innerStartY, innerMidX, innerMidY, 1, 1);
  image->outlineRadius = 3.4142f * static_cast<float>(diagonalInset);
}

status_t do_9patch(const char* imageName, image_info* image) {
  const uint32_t w = image->width;
  const uint32_t h = image->height;
  // Set to true only as the last step, so an image that fails on the way is not taken for a
  // nine-patch.
  image->is9Patch = false;
  image->xDivs.clear();
  image->yDivs.clear();
  image->layoutBoundsLeft = image->layoutBoundsRight = 0;
  image->layoutBoundsTop = image->layoutBoundsBottom = 0;

  if (w < 3 || h < 3) {
    return reportMalformed(imageName, "Image must be at least 3x3 (1x1 without frame) pixels",
                           nullptr, -1);
  }
  // The top left corner decides the kind of the whole frame; getTicks() itself never looks at
  // corners.
  const bool transparent = image->rows[0][3] == 0;
  if (!transparent && pixelValue(image->rows[0]) != COLOR_WHITE) {
    return reportMalformed(
        imageName, "Must have one-pixel frame that is either transparent or white", nullptr, -1);
  }

  // A message that did not stop its scan still fails the image, once the
  // rest of the frame has been looked at.
  const char* pendingError = nullptr;
  EdgeError error;
  if (!getTicks(rowEdge(*image, 0), transparent, true, true, &image->xDivs, &error,
                &pendingError)) {
    return reportMalformed(imageName, error.message, "top", error.pixel);
  }
  if (!getTicks(columnEdge(*image, 0), transparent, true, true, &image->yDivs, &error,
                &pendingError)) {
    return reportMalformed(imageName, error.message, "left", error.pixel);
  }
  std::vector<int32_t> horizontalPadding;
  if (!getTicks(rowEdge(*image, h - 1), transparent, false, false, &horizontalPadding, &error,
                &pendingError)) {
    return reportMalformed(imageName, error.message, "bottom", error.pixel);
  }
  std::vector<int32_t> verticalPadding;
  if (!getTicks(columnEdge(*image, w - 1), transparent, false, false, &verticalPadding, &error,
                &pendingError)) {
    return reportMalformed(imageName, error.message, "right", error.pixel);
  }

  getLayoutBounds(rowEdge(*image, h - 1), transparent, &image->layoutBoundsLeft,
                  &image->layoutBoundsRight, &pendingError);
  getLayoutBounds(columnEdge(*image, w - 1), transparent, &image->layoutBoundsTop,
                  &image->layoutBoundsBottom, &pendingError);
  image->haveLayoutBounds = image->layoutBoundsLeft != 0 || image->layoutBoundsRight != 0 ||
                            image->layoutBoundsTop != 0 || image->layoutBoundsBottom != 0;

  get_outline(image);

  // Padding not marked on the bottom or right edge is that of the stretch
  // region.
  Res_png_9patch& info = image->info9Patch;
  info = Res_png_9patch();
  const int32_t contentW = static_cast<int32_t>(w) - 2;
  const int32_t contentH = static_cast<int32_t>(h) - 2;
  const std::vector<int32_t>& xPad = horizontalPadding.empty() ? image->xDivs : horizontalPadding;
  const std::vector<int32_t>& yPad = verticalPadding.empty() ? image->yDivs : verticalPadding;
  // Uses the first region only, even if the stretch divisions hold several. For an image 12 wide,
  // content is 10 wide and a region [2, 5) gives a left padding of 2 and a right padding of 5.
  info.paddingLeft = xPad[0];
  info.paddingRight = contentW - xPad[1];
  info.paddingTop = yPad[0];
  info.paddingBottom = contentH - yPad[1];

  // Must come after the edge scans and the outline, which use frame coordinates, and before the
  // counting, because the divisions are in frame-less ones.
  removeFrame(image);

  // Counted wide: the header's one-byte counts take only a checked value.
  const int64_t numCols = patchCount(image->xDivs, image->width);
  const int64_t numRows = patchCount(image->yDivs, image->height);
  // 11 by 11 patches (121) pass and 12 by 11 (132) fail. The limit also bounds the divisions: an
  // axis has at most one more division than patches, so 128 at most, and the casts to one byte
  // below lose nothing.
  if (numRows * numCols > 0x7F) return reportMalformed(imageName, kTooManyPatches, nullptr, -1);
  if (pendingError != nullptr) return reportMalformed(imageName, pendingError, nullptr, -1);

  // Sized before fillColors() runs, which writes only as many hints as the vector holds.
  image->colors.assign(static_cast<size_t>(numRows * numCols), 0);
  fillColors(image);

  info.numXDivs = static_cast<uint8_t>(image->xDivs.size());
  info.numYDivs = static_cast<uint8_t>(image->yDivs.size());
  info.numColors = static_cast<uint8_t>(image->colors.size());
  info.xDivsOffset = Res_png_9patch::kHeaderSize;
  // Divisions and colours take 4 bytes each: with two divisions per axis, yDivs start 8 bytes
  // after the header and colours 16.
  info.yDivsOffset = info.xDivsOffset + 4 * info.numXDivs;
  info.colorsOffset = info.yDivsOffset + 4 * info.numYDivs;
  image->is9Patch = true;
  return NO_ERROR;
}
