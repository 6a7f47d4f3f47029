/* scan_file IMAGE [EXPECTED]: prints the barcode in an image file; with
 * EXPECTED, exits 0 only when the text is exactly that.
 * cc main.c $(pkg-config --cflags --libs pavonis stb) */
#include <pavonis/pavonis.h>
#include <stb_image.h>

#include <stdio.h>
#include <string.h>

/* Loads the image named by the first argument as 8-bit grey, scans it for all formats through the
   C interface and prints the format, text and points of what was found. Exit status 0 means a
   barcode was read and matches EXPECTED if given, 1 means no barcode or another text, and 2 a
   usage, image or library error. */
int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: scan_file IMAGE [EXPECTED]\n");
        return 2;
    }
    int width = 0, height = 0, channels = 0;
    unsigned char* grey = stbi_load(argv[1], &width, &height, &channels, 1);
    if (grey == NULL) {
        fprintf(stderr, "%s: %s\n", argv[1], stbi_failure_reason());
        return 2;
    }

    pavonis_scanner* scanner = NULL;
    pavonis_result* result = NULL;
    pavonis_status status = pavonis_scanner_create(PAVONIS_FORMATS_ALL, 0, NULL, &scanner);
    /* stb packs its rows, so with one channel the row stride passed as the fifth argument equals
       the width. */
    if (status == PAVONIS_OK)
        status = pavonis_scan(scanner, grey, width, height, width, PAVONIS_PIXELS_GREY, &result);
    stbi_image_free(grey);

    int exit_status = 1;
    if (status != PAVONIS_OK) {
        fprintf(stderr, "pavonis: %s\n", pavonis_status_message(status));
        exit_status = 2;
    } else if (result == NULL) {
        printf("no barcode\n");
    } else {
        size_t count = 0;
        const pavonis_point* points = pavonis_result_points(result, &count);
        const char* text = pavonis_result_text(result, NULL);
        printf("%s: %s\n", pavonis_format_name(pavonis_result_format(result)), text);
        for (size_t i = 0; i < count; ++i)
            printf("  point %.1f, %.1f\n", points[i].x, points[i].y);
        /* argc is tested first because argv[2] is a null pointer when EXPECTED is missing. */
        exit_status = argc < 3 || strcmp(text, argv[2]) == 0 ? 0 : 1;
    }
    pavonis_result_free(result);
    pavonis_scanner_destroy(scanner);
    return exit_status;
}
