/* The yardstick of the thumbnail run: the least work libjpeg can do for the same
 * thumbnails on two cores. Each photo is read whole, decoded and encoded with the run's
 * libjpeg settings, and written; nothing else (no turning, no page, no checks beyond
 * libjpeg's own). Two processes take the photos from one list, the costliest first (pixels,
 * a progressive photo counted five times, as its coefficients are decoded in several
 * passes), each the next one as it finishes its last, so that neither waits for the
 * other at the end; each keeps the memory it frees for its next photo.
 *
 *   yardstick SCALE QUALITY OUTDIR PHOTO...     SCALE 0..3 as the run's --scale
 */
#include <errno.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <stdatomic.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jpeglib.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#define PROCESSES 2

struct trap {
    struct jpeg_error_mgr mgr;
    jmp_buf jump;
};

static void jump_on_error(j_common_ptr cinfo) {
    longjmp(((struct trap*)cinfo->err)->jump, 1);
}

static void ignore_message(j_common_ptr cinfo, int level) {
    (void)cinfo;
    (void)level;
}

static void init_trap(struct trap* t) {
    jpeg_std_error(&t->mgr);
    t->mgr.error_exit = jump_on_error;
    t->mgr.emit_message = ignore_message;
}

/* Buffers kept from photo to photo, as the run's workers keep theirs. */
static unsigned char* file_buf;
static size_t file_cap;
static unsigned char* pixels;
static size_t pixels_cap;
static unsigned char* row;
static size_t row_cap;

static void* grow(void* p, size_t* cap, size_t need) {
    if (need <= *cap) return p;
    free(p);
    *cap = need;
    p = malloc(need);
    if (!p) {
        fprintf(stderr, "yardstick: out of memory\n");
        exit(1);
    }
    return p;
}

static long read_file(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return -1;
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    file_buf = grow(file_buf, &file_cap, size > 0 ? (size_t)size : 1);
    if (size < 0 || fread(file_buf, 1, (size_t)size, f) != (size_t)size) size = -1;
    fclose(f);
    return size;
}

static int convert(const char* path, int scale, int quality, const char* outdir) {
    long size = read_file(path);
    if (size <= 0) {
        fprintf(stderr, "yardstick: cannot read %s\n", path);
        return 1;
    }
    struct jpeg_decompress_struct d;
    struct jpeg_compress_struct c;
    struct trap dt, ct;
    unsigned char* out = NULL;
    unsigned long out_size = 0;
    memset(&c, 0, sizeof c);
    init_trap(&dt);
    init_trap(&ct);
    d.err = &dt.mgr;
    c.err = &ct.mgr;
    jpeg_create_decompress(&d);
    if (setjmp(dt.jump)) {
        fprintf(stderr, "yardstick: %s: JPEG error #%d\n", path, dt.mgr.msg_code);
        jpeg_destroy_decompress(&d);
        return 1;
    }
    jpeg_mem_src(&d, file_buf, (unsigned long)size);
    jpeg_read_header(&d, TRUE);
    const int progressive = jpeg_has_multiple_scans(&d);
    d.scale_num = 1;
    d.scale_denom = 1u << scale;
    d.dct_method = JDCT_FLOAT;
    d.do_fancy_upsampling = TRUE;
    d.do_block_smoothing = TRUE;
    d.buffered_image = FALSE;
    if (d.out_color_space == JCS_GRAYSCALE) {
        d.quantize_colors = TRUE;
        d.desired_number_of_colors = 236;
        d.two_pass_quantize = FALSE;
    } else {
        d.out_color_space = JCS_RGB;
    }
    jpeg_start_decompress(&d);
    const size_t w = d.output_width, h = d.output_height, stride = w * 3;
    pixels = grow(pixels, &pixels_cap, stride * h);
    row = grow(row, &row_cap, w);
    while (d.output_scanline < h) {
        unsigned char* target = pixels + (size_t)d.output_scanline * stride;
        JSAMPROW rows[1] = {d.quantize_colors ? row : target};
        jpeg_read_scanlines(&d, rows, 1);
        if (d.quantize_colors) {
            const unsigned char* grey = d.colormap[0];
            for (size_t x = 0; x < w; ++x)
                target[3 * x] = target[3 * x + 1] = target[3 * x + 2] = grey[row[x]];
        }
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);

    jpeg_create_compress(&c);
    if (setjmp(ct.jump)) {
        fprintf(stderr, "yardstick: %s: JPEG error #%d while encoding\n", path, ct.mgr.msg_code);
        jpeg_destroy_compress(&c);
        free(out);
        return 1;
    }
    jpeg_mem_dest(&c, &out, &out_size);
    c.image_width = (JDIMENSION)w;
    c.image_height = (JDIMENSION)h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    c.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&c, quality, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW rows[1] = {pixels + (size_t)c.next_scanline * stride};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);

    const char* base = strrchr(path, '/');
    base = base ? base + 1 : path;
    char target[4096];
    snprintf(target, sizeof target, "%s/%s", outdir, base);
    FILE* f = fopen(target, "wb");
    int failed = !f || fwrite(out, 1, out_size, f) != out_size;
    if (f && fclose(f) != 0) failed = 1;
    if (failed) fprintf(stderr, "yardstick: cannot write %s: %s\n", target, strerror(errno));
    free(out);
    return failed;
}

/* A photo's cost from its header: pixels, five times for a progressive photo. */
static double cost(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return 0;
    struct jpeg_decompress_struct d;
    struct trap t;
    init_trap(&t);
    d.err = &t.mgr;
    jpeg_create_decompress(&d);
    double result = 0;
    if (!setjmp(t.jump)) {
        jpeg_stdio_src(&d, f);
        jpeg_read_header(&d, TRUE);
        result = (double)d.image_width * d.image_height * (jpeg_has_multiple_scans(&d) ? 5 : 1);
    }
    jpeg_destroy_decompress(&d);
    fclose(f);
    return result;
}

struct photo {
    int index;
    double cost;
};

static int by_cost_descending(const void* a, const void* b) {
    const double x = ((const struct photo*)a)->cost, y = ((const struct photo*)b)->cost;
    return (x < y) - (x > y);
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: yardstick SCALE QUALITY OUTDIR PHOTO...\n");
        return 2;
    }
    const int scale = atoi(argv[1]), quality = atoi(argv[2]);
    const char* outdir = argv[3];
    const int n = argc - 4;
    char** names = argv + 4;
    if (scale < 0 || scale > 3 || quality < 1 || quality > 100) {
        fprintf(stderr, "yardstick: SCALE is 0..3 and QUALITY 1..100\n");
        return 2;
    }

    /* The costliest first; each process takes the next photo not yet taken. */
    struct photo* photos = calloc((size_t)n + 1, sizeof *photos);
    for (int i = 0; i < n; ++i) photos[i] = (struct photo){i, cost(names[i])};
    qsort(photos, (size_t)n, sizeof *photos, by_cost_descending);
    atomic_int* next = mmap(NULL, sizeof *next, PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (next == MAP_FAILED) {
        perror("yardstick: mmap");
        return 1;
    }
    atomic_init(next, 0);

    pid_t children[PROCESSES];
    for (int p = 0; p < PROCESSES; ++p) {
        children[p] = fork();
        if (children[p] < 0) {
            perror("yardstick: fork");
            return 1;
        }
        if (children[p] == 0) {
#if defined(__GLIBC__)
            mallopt(M_MMAP_THRESHOLD, 1 << 30);
            mallopt(M_TRIM_THRESHOLD, 1 << 30);
            mallopt(M_TOP_PAD, 64 << 20);
#endif
            int failed = 0;
            for (int i; (i = atomic_fetch_add(next, 1)) < n;)
                failed |= convert(names[photos[i].index], scale, quality, outdir);
            _exit(failed);
        }
    }
    int failed = 0;
    for (int p = 0; p < PROCESSES; ++p) {
        int status = 0;
        if (waitpid(children[p], &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status))
            failed = 1;
    }
    free(photos);
    return failed;
}
