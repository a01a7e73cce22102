/* What scripts/soak.sh sees of the screen, fast enough to look often (a
 * shell pipeline through xwd costs a large part of a second on a busy
 * machine; a look here costs milliseconds).
 *
 *   soak-look hash                  a hash of the screen (0,0 to 1000,880)
 *   soak-look pixels X,Y ...        the colours there, as rrggbb
 *   soak-look after HASH MS         waits until the screen is not HASH (at
 *                                   most MS ms), then until two looks 100 ms
 *                                   apart agree (at most 6 s); exit 2 when it
 *                                   never changed
 *
 * Built by soak.sh: cc -O2 -o soak-look soak-look.c -lX11 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { Width = 1000, Height = 880 };

static Display *display;

static uint64_t look(void)
{
    XImage *image = XGetImage(display, DefaultRootWindow(display), 0, 0, Width, Height, AllPlanes, ZPixmap);
    if (!image) {
        fprintf(stderr, "soak-look: cannot read the screen\n");
        exit(1);
    }
    uint64_t h = 1469598103934665603ULL;
    const unsigned char *p = (const unsigned char *)image->data;
    const size_t n = (size_t)image->bytes_per_line * (size_t)image->height;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    XDestroyImage(image);
    return h;
}

static void pause_ms(long ms)
{
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

int main(int argc, char **argv)
{
    if (argc < 2)
        return 64;
    display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "soak-look: no display\n");
        return 1;
    }
    if (strcmp(argv[1], "hash") == 0) {
        printf("%016llx\n", (unsigned long long)look());
        return 0;
    }
    if (strcmp(argv[1], "pixels") == 0) {
        for (int i = 2; i < argc; ++i) {
            int x = 0, y = 0;
            if (sscanf(argv[i], "%d,%d", &x, &y) != 2)
                return 64;
            XImage *image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
            if (!image)
                return 1;
            const unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            printf("%s%06lx", i > 2 ? " " : "", pixel & 0xffffff);
        }
        printf("\n");
        return 0;
    }
    if (strcmp(argv[1], "after") == 0 && argc == 4) {
        const uint64_t before = strtoull(argv[2], NULL, 16);
        const long limit = strtol(argv[3], NULL, 10);
        int changed = 0;
        for (long waited = 0; waited <= limit; waited += 50) {
            if (look() != before) {
                changed = 1;
                break;
            }
            pause_ms(50);
        }
        uint64_t a = look();
        for (int i = 0; i < 60; ++i) {
            pause_ms(100);
            const uint64_t b = look();
            if (a == b)
                break;
            a = b;
        }
        return changed ? 0 : 2;
    }
    return 64;
}
