/*
 * Encodes an image through libpng into a caller's sink. write_png lets analyze_image choose the
 * colour type, gathers all that libpng will need in an EncodeJob, and only then creates the write
 * struct and runs encode. The job borrows the image, the sink, the chunk data and the prepared
 * rows, so these must stay alive and unmoved until encode returns. A libpng error or a refused
 * write ends encode with false, and the struct is destroyed either way.
 */
#include "images/PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "cli/Bundle.h"
#include "images/NinePatchChunks.h"
#include "images/PngColorAnalysis.h"
#include "images/PngMessages.h"

using namespace quorvex;

namespace {

// Before this platform level, nine-patches could not be paletted.
constexpr int kSdkPalettedNinePatch = 17;

void writeCallback(png_structp png, png_bytep data, size_t length) {
  const PngSink* sink = static_cast<const PngSink*>(png_get_io_ptr(png));
  // The callback has no result to return, so a refused write is raised as a libpng error, which
  // jumps to the trap in encode.
  if (!sink->write(sink->context, data, length)) png_error(png, "Write Error");
}

// Not a null pointer, because libpng would then use its default flush, which takes the I/O pointer
// for a FILE*.
void flushCallback(png_structp) {}

// Everything libpng needs, prepared before its trap is set.
struct EncodeJob {
  const image_info* image;
  int colorType;
  std::vector<png_color> palette;
  std::vector<png_byte> alphas;      // for the transparency chunk; empty for none
  std::vector<png_byte> chunkNames;  // 5 bytes each, for libpng's chunk list
  std::vector<png_unknown_chunk> chunks;
  std::vector<png_bytep> rows;
  const PngSink* sink;
};

// Everything that may raise a libpng error runs here, under the struct's own
// trap; nothing in this frame or below needs destroying.
bool encode(png_structp png, png_infop info, const EncodeJob& job) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, const_cast<PngSink*>(job.sink), writeCallback, flushCallback);
  png_set_compression_level(png, Z_BEST_COMPRESSION);
  png_set_IHDR(png, info, job.image->width, job.image->height, 8, job.colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (job.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, job.palette.data(), static_cast<int>(job.palette.size()));
    if (!job.alphas.empty()) {
      png_set_tRNS(png, info, job.alphas.data(), static_cast<int>(job.alphas.size()), nullptr);
    }
    // Palette indices are labels, not intensities, so differences between neighbours seldom help
    // compression.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  } else {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  }
  if (!job.chunks.empty()) {
    const int count = static_cast<int>(job.chunks.size());
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, job.chunkNames.data(), count);
    png_set_unknown_chunks(png, info, job.chunks.data(), count);
  }
  png_write_info(png, info);
  // RGB is written from the RGBA rows: libpng drops the fourth byte.
  if (job.colorType == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_write_image(png, const_cast<png_bytepp>(job.rows.data()));
  png_write_end(png, info);
  return true;
}

void addPalette(const ColorAnalysis& analysis, EncodeJob* job) {
  for (const PaletteEntry& e : analysis.palette) {
    job->palette.push_back({e.red, e.green, e.blue});
  }
  if (analysis.hasTransparency) {
    // Only the leading translucent entries need an alpha, as PNG takes palette entries beyond the
    // transparency chunk as opaque: 2 translucent colours out of 5 give 2 bytes.
    for (size_t i = 0; i < analysis.numTranslucent; ++i) {
      job->alphas.push_back(analysis.palette[i].alpha);
    }
  }
}

void addChunks(std::vector<PngChunk>& chunks, EncodeJob* job) {
  for (PngChunk& chunk : chunks) {
    job->chunkNames.insert(job->chunkNames.end(), chunk.name.begin(), chunk.name.end());
    job->chunkNames.push_back(0);
    png_unknown_chunk unknown = {};
    // Copies the four letters and the terminating zero, so a name must be exactly four characters
    // long.
    memcpy(unknown.name, chunk.name.c_str(), 5);
    // Points into the chunk's own buffer; the vector of chunks must not change before the image is
    // written.
    unknown.data = chunk.data.data();
    unknown.size = chunk.data.size();
    unknown.location = PNG_HAVE_IHDR;
    job->chunks.push_back(unknown);
  }
}

}  // namespace

status_t write_png(const char* imageName, image_info& image, const Bundle* bundle,
                   const PngSink& sink) {
  ColorAnalysis analysis;
  analyze_image(imageName, image, bundle->getGrayscaleTolerance(), &analysis);

  EncodeJob job;
  job.image = &image;
  job.sink = &sink;
  job.colorType = analysis.colorType;
  if (image.is9Patch && job.colorType == PNG_COLOR_TYPE_PALETTE &&
      !bundle->isMinSdkAtLeast(kSdkPalettedNinePatch)) {
    // The prepared rows hold palette indices at this point, so the fallback is a form written from
    // the image's own rows, even when the image is gray.
    job.colorType = analysis.hasTransparency ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  }
  if (job.colorType == PNG_COLOR_TYPE_PALETTE) addPalette(analysis, &job);
  std::vector<PngChunk> chunks;
  if (image.is9Patch) chunks = nine_patch_chunks(image);
  addChunks(chunks, &job);
  if (job.colorType == PNG_COLOR_TYPE_RGB || job.colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
    job.rows = image.rows;
  } else {
    for (uint32_t y = 0; y < image.height; ++y) {
      // The stride is two bytes per pixel for every prepared form: at width 6 rows start 12 bytes
      // apart, and gray or palette rows use just the first 6.
      job.rows.push_back(analysis.outRows.data() + y * analysis.rowStride);
    }
  }

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, const_cast<char*>(imageName),
                                            pngErrorHandler, pngWarningHandler);
  if (png == nullptr) return UNKNOWN_ERROR;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return UNKNOWN_ERROR;
  }
  // The vectors live in this frame, outside the one holding the trap, so they are destroyed
  // normally after an error too.
  const bool ok = encode(png, info, job);
  png_destroy_write_struct(&png, &info);
  return ok ? NO_ERROR : UNKNOWN_ERROR;
}
