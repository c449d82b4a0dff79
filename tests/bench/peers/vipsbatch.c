/* An in-process libvips batch, the peer of skivcrop --batch: every file named on
 * the command line is cropped and saved as PNG at zlib level 6 with all row
 * filters (libpng's defaults, as skivcrop writes), by WORKERS threads that take
 * one file at a time each. libvips keeps its own thread pool for each image;
 * its operation cache is off, since no two files of a batch are the same.
 *
 *   vipsbatch WORKERS OUTDIR LEFT TOP WIDTH HEIGHT FILE...
 *
 * An output is OUTDIR/<the input's name>. Exit status 1 when a file failed. */
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vips/vips.h>

static char** g_files;
static int g_count;
static const char* g_out;
static int g_left, g_top, g_width, g_height;
static atomic_int g_next;
static atomic_int g_failed;

static void* Work(void* unused) {
    (void)unused;
    for (;;) {
        int i = atomic_fetch_add(&g_next, 1);
        if (i >= g_count) break;
        const char* name = strrchr(g_files[i], '/');
        name = name ? name + 1 : g_files[i];
        // The output is a PNG of the input's name (a JPEG's too).
        const char* dot = strrchr(name, '.');
        int stem = dot ? (int)(dot - name) : (int)strlen(name);
        char path[4096];
        snprintf(path, sizeof path, "%s/%.*s.png", g_out, stem, name);
        VipsImage* in = vips_image_new_from_file(g_files[i], "access", VIPS_ACCESS_SEQUENTIAL, NULL);
        VipsImage* crop = NULL;
        if (in == NULL || vips_crop(in, &crop, g_left, g_top, g_width, g_height, NULL) != 0 ||
            vips_pngsave(crop, path, "compression", 6, "filter", VIPS_FOREIGN_PNG_FILTER_ALL, NULL) != 0) {
            fprintf(stderr, "vipsbatch: %s: %s\n", g_files[i], vips_error_buffer());
            vips_error_clear();
            atomic_store(&g_failed, 1);
        }
        if (crop) g_object_unref(crop);
        if (in) g_object_unref(in);
    }
    vips_thread_shutdown();
    return NULL;
}

int main(int argc, char** argv) {
    if (argc < 8) {
        fputs("usage: vipsbatch WORKERS OUTDIR LEFT TOP WIDTH HEIGHT FILE...\n", stderr);
        return 64;
    }
    if (VIPS_INIT(argv[0])) vips_error_exit(NULL);
    vips_cache_set_max(0);
    int workers = atoi(argv[1]);
    if (workers < 1) workers = 1;
    g_out = argv[2];
    g_left = atoi(argv[3]);
    g_top = atoi(argv[4]);
    g_width = atoi(argv[5]);
    g_height = atoi(argv[6]);
    g_files = argv + 7;
    g_count = argc - 7;
    pthread_t* threads = calloc((size_t)workers, sizeof *threads);
    if (threads == NULL) return 1;
    for (int k = 0; k < workers; ++k) {
        if (pthread_create(&threads[k], NULL, Work, NULL) != 0) {
            fputs("vipsbatch: cannot start a thread\n", stderr);
            return 1;
        }
    }
    for (int k = 0; k < workers; ++k) pthread_join(threads[k], NULL);
    free(threads);
    vips_shutdown();
    return atomic_load(&g_failed) ? 1 : 0;
}
