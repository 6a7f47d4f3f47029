/* pavonis/pavonis.h: the C interface of the Pavonis recognition engine.
 *
 * A scanner reads one barcode from an image in memory: 8-bit grey, or 24-bit
 * BGR or RGB, rows top first, any row stride. It reads Code 128, Code 39,
 * Code 93, Interleaved 2 of 5, EAN-13, EAN-8, UPC-A, UPC-E (with add-ons),
 * QR Code and Data Matrix; the same engine runs the Pavonis window and
 * pavonis-scan, so the same image gives the same text.
 *
 *   pavonis_scanner* scanner = NULL;
 *   pavonis_result* result = NULL;
 *   pavonis_status status = pavonis_scanner_create(PAVONIS_FORMATS_ALL, 0, NULL, &scanner);
 *   if (status == PAVONIS_OK)
 *       status = pavonis_scan(scanner, grey, width, height, width, PAVONIS_PIXELS_GREY, &result);
 *   if (status != PAVONIS_OK)
 *       fprintf(stderr, "pavonis: %s\n", pavonis_status_message(status));
 *   else if (result != NULL)
 *       printf("%s: %s\n", pavonis_format_name(pavonis_result_format(result)), pavonis_result_text(result, NULL));
 *   pavonis_result_free(result);
 *   pavonis_scanner_destroy(scanner);
 *
 * Build: pkg-config --cflags --libs pavonis (links libpavonis, which needs the
 * C++ runtime; with --static, pkg-config adds it), or in CMake
 * find_package(Pavonis) and target_link_libraries(app PRIVATE Pavonis::engine).
 *
 * Rules that hold for every call:
 * - Errors are return values (pavonis_status); pavonis_status_message names
 *   each. No call aborts, longjmps or lets a C++ exception out. Finding no
 *   symbol is not an error: pavonis_scan then returns PAVONIS_OK and a NULL
 *   result.
 * - Ownership: pavonis_scanner_create, pavonis_scan and pavonis_scan_all are
 *   the only calls that allocate. A scanner is released with
 *   pavonis_scanner_destroy, a result with pavonis_result_free, the list of
 *   pavonis_scan_all with pavonis_results_free (all accept NULL). Every pointer a result
 *   accessor returns points into the result and stays valid until it is freed.
 * - Threads: a scanner serves one thread at a time; separate scanners share
 *   nothing, so each thread can have its own. A result does not depend on its
 *   scanner and may outlive it.
 * - Every scan asks the readers in the same fixed order, so a result depends
 *   only on the image and the scanner's formats and options; with
 *   PAVONIS_OPTION_LAST_FOUND_FIRST the scanner asks the reader that found the
 *   last symbol first (faster on a stream of camera frames, but an image with
 *   two different symbols then gives the one of the previous symbology).
 * - Text is UTF-8 and NUL-terminated; a symbol may itself hold NUL characters,
 *   so ask for the length when that matters.
 */
#ifndef PAVONIS_PAVONIS_H
#define PAVONIS_PAVONIS_H

#include "pavonis/version.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status ------------------------------------------------------------ */

typedef enum pavonis_status {
    PAVONIS_OK = 0,
    /* A required pointer argument is NULL. */
    PAVONIS_ERROR_NULL_ARGUMENT = 1,
    /* Width or height below 1, a stride shorter than a row, or an image too
     * large to address. */
    PAVONIS_ERROR_BAD_IMAGE_SIZE = 2,
    /* A pixel format that is not one of pavonis_pixel_format. */
    PAVONIS_ERROR_BAD_PIXEL_FORMAT = 3,
    /* A format bit that is not one of PAVONIS_FORMATS_ALL. */
    PAVONIS_ERROR_BAD_FORMATS = 4,
    /* An option bit that is not one of pavonis_option. */
    PAVONIS_ERROR_BAD_OPTIONS = 5,
    /* A character set name the text converter does not know. */
    PAVONIS_ERROR_UNKNOWN_CHARSET = 6,
    PAVONIS_ERROR_OUT_OF_MEMORY = 7,
    /* The engine failed in a way the other codes do not describe. */
    PAVONIS_ERROR_INTERNAL = 8,
    PAVONIS_STATUS_ENUM_MAX = 0x7FFFFFFF /* not a status: keeps every int from 0 up in range */
} pavonis_status;

/* A short English sentence naming the status, for any value (unknown values
 * included). Static storage: never freed, never NULL. */
const char* pavonis_status_message(pavonis_status status);

/* The library's version, "MAJOR.MINOR.PATCH". Compare it with PAVONIS_VERSION
 * (pavonis/version.h, the headers' version) to detect a mismatched library. */
const char* pavonis_version(void);

/* ---- Formats ----------------------------------------------------------- */

/* One bit per symbology; a set of formats is their bitwise OR. */
typedef enum pavonis_format {
    PAVONIS_FORMAT_NONE = 0,
    PAVONIS_FORMAT_CODE_128 = 1 << 0,
    PAVONIS_FORMAT_CODE_39 = 1 << 1,
    PAVONIS_FORMAT_CODE_93 = 1 << 2,
    PAVONIS_FORMAT_ITF = 1 << 3, /* Interleaved 2 of 5 */
    PAVONIS_FORMAT_EAN_13 = 1 << 4,
    PAVONIS_FORMAT_EAN_8 = 1 << 5,
    PAVONIS_FORMAT_UPC_A = 1 << 6,
    PAVONIS_FORMAT_UPC_E = 1 << 7,
    PAVONIS_FORMAT_QR_CODE = 1 << 8,
    PAVONIS_FORMAT_DATA_MATRIX = 1 << 9,
    PAVONIS_FORMAT_ENUM_MAX = 0x7FFFFFFF /* not a format: keeps every int from 0 up in range */
} pavonis_format;

#define PAVONIS_FORMATS_ALL 0x3FFu

/* "CODE_128", "QR_CODE", ... (the names pavonis-scan uses); "NONE" for
 * PAVONIS_FORMAT_NONE; NULL for anything else (sets of formats included). */
const char* pavonis_format_name(pavonis_format format);

/* ---- Scanner ----------------------------------------------------------- */

typedef struct pavonis_scanner pavonis_scanner;

/* Option bits for pavonis_scanner_create. */
typedef enum pavonis_option {
    /* Spend more time: also scan rotated images, search harder. */
    PAVONIS_OPTION_TRY_HARDER = 1 << 0,
    /* The image holds nothing but the symbol (a rendered, unrotated symbol). */
    PAVONIS_OPTION_PURE = 1 << 1,
    /* When nothing is found, also try the inverted image (light on dark). */
    PAVONIS_OPTION_INVERT = 1 << 2,
    /* Code 39 carries a modulo-43 check character (checked and removed). */
    PAVONIS_OPTION_CODE39_CHECK_DIGIT = 1 << 3,
    /* Code 39 in full-ASCII mode. */
    PAVONIS_OPTION_CODE39_EXTENDED = 1 << 4,
    /* Code 128 carries GS1 data. */
    PAVONIS_OPTION_GS1 = 1 << 5,
    /* After a scan that found a symbol, ask its reader first on later scans. */
    PAVONIS_OPTION_LAST_FOUND_FIRST = 1 << 6,
    /* Only the first pass: none of the fallback attempts (other scales,
       grey-level rows, inversion, whole-frame 2-D search) that otherwise run
       when the first pass finds nothing. */
    PAVONIS_OPTION_FIRST_PASS_ONLY = 1 << 7
} pavonis_option;

#define PAVONIS_OPTIONS_ALL 0xFFu

/* Creates a scanner for a set of formats (0: every format, in the order the
 * scanner application uses) with a set of option bits (0: none). `charset`
 * names the character set of QR Code byte segments that carry no ECI
 * ("Shift_JIS", "ISO-8859-1", ...); NULL leaves the choice to the engine.
 * On PAVONIS_OK *scanner is the new scanner; on an error it is NULL. */
pavonis_status pavonis_scanner_create(uint32_t formats, uint32_t options, const char* charset,
                                      pavonis_scanner** scanner);

/* Releases the scanner. NULL is allowed and does nothing. */
void pavonis_scanner_destroy(pavonis_scanner* scanner);

/* ---- Scanning ---------------------------------------------------------- */

typedef enum pavonis_pixel_format {
    PAVONIS_PIXELS_GREY = 1, /* one byte per pixel, 0 black .. 255 white */
    PAVONIS_PIXELS_BGR = 2,  /* three bytes per pixel: blue, green, red */
    PAVONIS_PIXELS_RGB = 3,  /* three bytes per pixel: red, green, blue */
    PAVONIS_PIXELS_ENUM_MAX = 0x7FFFFFFF /* not a layout: keeps every int from 0 up in range */
} pavonis_pixel_format;

typedef struct pavonis_result pavonis_result;

/* Scans one image: `height` rows of `width` pixels, row y starting at
 * pixels + y * stride (stride in bytes, at least one row's bytes). The pixels
 * are only read, and not kept after the call. On PAVONIS_OK *result is the
 * symbol found or NULL when there is none; on an error it is NULL. */
pavonis_status pavonis_scan(pavonis_scanner* scanner, const uint8_t* pixels, int32_t width, int32_t height,
                            int32_t stride, pavonis_pixel_format pixel_format, pavonis_result** result);

/* Releases a result. NULL is allowed and does nothing. */
void pavonis_result_free(pavonis_result* result);

/* Scans one image for every symbol in it: each distinct symbol (format and
 * text) once, ordered top to bottom by its highest point, then left to right.
 * It scans the whole image, then the parts beside each symbol found, so it
 * takes several times as long as pavonis_scan; the reader order stays fixed
 * (PAVONIS_OPTION_LAST_FOUND_FIRST does not apply). Arguments as for
 * pavonis_scan. On PAVONIS_OK *results is an array of *count results, or NULL
 * and 0 when there is none; on an error NULL and 0. Each entry is read with
 * the accessors below; the array and its entries are released together with
 * pavonis_results_free.
 *
 *   pavonis_result** all = NULL;
 *   size_t count = 0;
 *   if (pavonis_scan_all(scanner, grey, width, height, width, PAVONIS_PIXELS_GREY, &all, &count) == PAVONIS_OK)
 *       for (size_t i = 0; i < count; ++i) puts(pavonis_result_text(all[i], NULL));
 *   pavonis_results_free(all, count);
 */
pavonis_status pavonis_scan_all(pavonis_scanner* scanner, const uint8_t* pixels, int32_t width, int32_t height,
                                int32_t stride, pavonis_pixel_format pixel_format, pavonis_result*** results,
                                size_t* count);

/* Releases an array from pavonis_scan_all with its `count` results. NULL is
 * allowed and does nothing. */
void pavonis_results_free(pavonis_result** results, size_t count);

/* ---- Results ----------------------------------------------------------- */

/* The accessors take a result from pavonis_scan (or an entry of
 * pavonis_scan_all); for NULL they return
 * PAVONIS_FORMAT_NONE, NULL and zero counts. Optional out-parameters
 * (length, count) may be NULL. */

/* The symbology of the symbol (one bit). */
pavonis_format pavonis_result_format(const pavonis_result* result);

/* The symbol's text as UTF-8 (never NULL for a result; may be empty); its
 * length in bytes, without the closing NUL, goes to *length. */
const char* pavonis_result_text(const pavonis_result* result, size_t* length);

/* The symbol's codewords as read (two-dimensional symbols; linear symbols
 * have none: NULL and 0). */
const uint8_t* pavonis_result_raw_bytes(const pavonis_result* result, size_t* length);

typedef struct pavonis_point {
    float x; /* pixel column, 0 = left edge */
    float y; /* pixel row, 0 = top edge */
} pavonis_point;

/* The points that locate the symbol in the image: for linear symbols the two
 * ends of the scan line, for QR Code the finder pattern centres (and the
 * alignment pattern when there is one), for Data Matrix the corners. */
const pavonis_point* pavonis_result_points(const pavonis_result* result, size_t* count);

/* What a metadata entry tells. */
typedef enum pavonis_metadata_key {
    PAVONIS_METADATA_OTHER = 0,
    PAVONIS_METADATA_ORIENTATION = 1,                /* integer, degrees 0-359 */
    PAVONIS_METADATA_BYTE_SEGMENTS = 2,              /* byte segments of byte mode */
    PAVONIS_METADATA_ERROR_CORRECTION_LEVEL = 3,     /* text ("L", "M", ...) */
    PAVONIS_METADATA_ISSUE_NUMBER = 4,               /* text */
    PAVONIS_METADATA_SUGGESTED_PRICE = 5,            /* text */
    PAVONIS_METADATA_POSSIBLE_COUNTRY = 6,           /* text */
    PAVONIS_METADATA_UPC_EAN_EXTENSION = 7,          /* text: the add-on digits */
    PAVONIS_METADATA_STRUCTURED_APPEND_SEQUENCE = 8, /* integer */
    PAVONIS_METADATA_STRUCTURED_APPEND_PARITY = 9,   /* integer */
    PAVONIS_METADATA_ENUM_MAX = 0x7FFFFFFF /* not a key: keeps every int from 0 up in range */
} pavonis_metadata_key;

/* "ORIENTATION", "BYTE_SEGMENTS", ... (the names of pavonis-scan --json);
 * NULL for an unknown key. */
const char* pavonis_metadata_key_name(pavonis_metadata_key key);

typedef enum pavonis_metadata_kind {
    PAVONIS_METADATA_INTEGER = 1,
    PAVONIS_METADATA_TEXT = 2,
    PAVONIS_METADATA_SEGMENTS = 3
} pavonis_metadata_kind;

typedef struct pavonis_bytes {
    const uint8_t* data;
    size_t length;
} pavonis_bytes;

/* One metadata entry; only the members of its kind are set (the others are
 * 0 / NULL). */
typedef struct pavonis_metadata {
    pavonis_metadata_key key;
    pavonis_metadata_kind kind;
    int32_t integer;                /* PAVONIS_METADATA_INTEGER */
    const char* text;               /* PAVONIS_METADATA_TEXT: UTF-8, NUL-terminated */
    size_t text_length;             /*   its length in bytes */
    const pavonis_bytes* segments;  /* PAVONIS_METADATA_SEGMENTS: one array per segment */
    size_t segment_count;
} pavonis_metadata;

/* The result's metadata entries, in key order, each key at most once. */
const pavonis_metadata* pavonis_result_metadata(const pavonis_result* result, size_t* count);

/* The entry under `key`, or NULL when the result has none. */
const pavonis_metadata* pavonis_result_find_metadata(const pavonis_result* result, pavonis_metadata_key key);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* PAVONIS_PAVONIS_H */
