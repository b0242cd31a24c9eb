// Draws the intro's logo, "pEACH mINT" as bevelled chrome letters with a soft shadow,
// into an indexed PNG of 183 x 85 pixels with the logo's full 256-colour palette.
// Usage: draw_logo OUTPUT.png [FONT.ttf]. Run by hand when the picture is to change.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int Width = 183;       // column 182 is stored and never shown
const int DrawnWidth = 182;
const int Height = 85;
const int Supersample = 4;   // the picture is drawn at 4 x 4 samples per pixel
const int HiWidth = DrawnWidth * Supersample;
const int HiHeight = Height * Supersample;

const int LetterColors = 80;  // indices 1..80, sorted by red
const int ShadowColors = 8;   // indices 81..88
const char* DefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Mode 13h pixels are 1.2 times as tall as wide on a 4:3 screen, so the letters
// are drawn 1.2 times wider than the font's own proportions to look right there.
const double PixelAspect = 1.2;

// The two lines of the title, placed as a staggered pair: the descender of the
// "p" hangs beside the start of the second line.
struct Line {
    const char* text;
    double left;      // pixels
    double baseline;  // pixels
};
const Line Lines[] = {{"pEACH", 12, 36}, {"mINT", 50, 70}};
const double CapHeight = 25;          // pixels from baseline to the top of a capital
const double BevelWidth = 2.6;        // pixels
const double OutlineWidth = 1.0;      // pixels
const double ShadowOffsetX = 2, ShadowOffsetY = 2, ShadowBlur = 1.0, ShadowStrength = 0.9;
const double ShadowCutoff = 12.0;     // summed 6-bit levels below which a pixel stays 0

struct Rgb {
    double r, g, b;
};
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, double s) { return {a.r * s, a.g * s, a.b * s}; }
Rgb Mix(Rgb a, Rgb b, double t) { return a * (1 - t) + b * t; }
double Distance2(Rgb a, Rgb b)
{
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

typedef std::vector<double> Plane;  // HiWidth x HiHeight samples, 0..1

double At(const Plane& p, int x, int y)
{
    if (x < 0 || y < 0 || x >= HiWidth || y >= HiHeight)
        return 0;
    return p[y * HiWidth + x];
}

// Renders the title's coverage, and for each sample the height within its line
// (0 at the capital top, 1 at the baseline) that the chrome gradient follows.
void RenderTitle(const char* fontPath, Plane& coverage, Plane& lineHeight)
{
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, fontPath, 0, &face)) {
        std::fprintf(stderr, "draw_logo: cannot load the font %s.\n", fontPath);
        std::exit(1);
    }
    // Size the face so that a capital is CapHeight pixels tall.
    const double emPerCap = static_cast<double>(face->units_per_EM) / 1493.0;  // DejaVu cap height
    double emPixels = CapHeight * Supersample * emPerCap;
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(emPixels * PixelAspect * 64),
                     static_cast<FT_F26Dot6>(emPixels * 64), 72, 72);
    coverage.assign(HiWidth * HiHeight, 0);
    lineHeight.assign(HiWidth * HiHeight, 0);
    for (const Line& line : Lines) {
        double penX = line.left * Supersample;
        int baseline = static_cast<int>(line.baseline * Supersample);
        int capTop = baseline - static_cast<int>(CapHeight * Supersample);
        for (const char* c = line.text; *c; ++c) {
            if (FT_Load_Char(face, *c, FT_LOAD_RENDER)) {
                std::fprintf(stderr, "draw_logo: the font has no glyph for '%c'.\n", *c);
                std::exit(1);
            }
            FT_GlyphSlot glyph = face->glyph;
            int left = static_cast<int>(penX) + glyph->bitmap_left;
            int top = baseline - glyph->bitmap_top;
            for (unsigned row = 0; row < glyph->bitmap.rows; ++row)
                for (unsigned col = 0; col < glyph->bitmap.width; ++col) {
                    int x = left + static_cast<int>(col), y = top + static_cast<int>(row);
                    if (x < 0 || y < 0 || x >= HiWidth || y >= HiHeight) {
                        std::fprintf(stderr, "draw_logo: the title does not fit the picture.\n");
                        std::exit(1);
                    }
                    double value = glyph->bitmap.buffer[row * glyph->bitmap.pitch + col] / 255.0;
                    double& here = coverage[y * HiWidth + x];
                    here = std::max(here, value);
                    lineHeight[y * HiWidth + x] = double(y - capTop) / (baseline - capTop);
                }
            penX += glyph->advance.x / 64.0;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// Distance of every inside sample to the nearest outside one, capped at `limit`.
Plane DistanceInside(const Plane& coverage, int limit)
{
    Plane distance(HiWidth * HiHeight, 0);
    for (int y = 0; y < HiHeight; ++y)
        for (int x = 0; x < HiWidth; ++x) {
            if (At(coverage, x, y) < 0.5)
                continue;
            double best = limit;
            for (int dy = -limit; dy <= limit; ++dy)
                for (int dx = -limit; dx <= limit; ++dx)
                    if (At(coverage, x + dx, y + dy) < 0.5)
                        best = std::min(best, std::sqrt(double(dx * dx + dy * dy)));
            distance[y * HiWidth + x] = best;
        }
    return distance;
}

// The coverage grown outwards by `radius` samples.
Plane Dilate(const Plane& coverage, int radius)
{
    Plane grown(HiWidth * HiHeight, 0);
    for (int y = 0; y < HiHeight; ++y)
        for (int x = 0; x < HiWidth; ++x) {
            double best = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if (dx * dx + dy * dy <= radius * radius)
                        best = std::max(best, At(coverage, x + dx, y + dy));
            grown[y * HiWidth + x] = best;
        }
    return grown;
}

// The coverage moved by (dx, dy) samples and blurred with a Gaussian.
Plane CastShadow(const Plane& coverage, int dx, int dy, double sigma)
{
    int radius = static_cast<int>(std::ceil(sigma * 2.5));
    std::vector<double> kernel;
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel.push_back(std::exp(-0.5 * i * i / (sigma * sigma)));
        sum += kernel.back();
    }
    for (double& k : kernel)
        k /= sum;
    Plane across(HiWidth * HiHeight, 0), shadow(HiWidth * HiHeight, 0);
    for (int y = 0; y < HiHeight; ++y)
        for (int x = 0; x < HiWidth; ++x) {
            double value = 0;
            for (int i = -radius; i <= radius; ++i)
                value += kernel[i + radius] * At(coverage, x - dx + i, y - dy);
            across[y * HiWidth + x] = value;
        }
    for (int y = 0; y < HiHeight; ++y)
        for (int x = 0; x < HiWidth; ++x) {
            double value = 0;
            for (int i = -radius; i <= radius; ++i)
                value += kernel[i + radius] * At(across, x, y + i);
            shadow[y * HiWidth + x] = value;
        }
    return shadow;
}

// The chrome of the letter faces from the top of a line (0) to its baseline (1):
// pale lavender sky, a dark blue-violet horizon just below the middle, and a
// violet ground that brightens again towards the baseline.
Rgb Chrome(double v)
{
    struct Stop {
        double at;
        Rgb color;
    };
    static const Stop stops[] = {
        {0.00, {50, 46, 63}}, {0.30, {42, 38, 62}}, {0.50, {28, 24, 56}}, {0.53, {10, 9, 30}},
        {0.72, {17, 15, 38}}, {1.00, {38, 30, 60}}, {1.40, {30, 22, 52}},
    };
    v = std::clamp(v, 0.0, 1.4);
    for (size_t i = 1; i < sizeof stops / sizeof stops[0]; ++i)
        if (v <= stops[i].at)
            return Mix(stops[i - 1].color, stops[i].color,
                       (v - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
    return stops[sizeof stops / sizeof stops[0] - 1].color;
}

// Lights the bevelled letters from the upper left: lit slopes brighten towards a
// white-lavender highlight, slopes that face away darken to deep blue.
Rgb ShadeLetter(const Plane& height, const Plane& lineHeight, int x, int y)
{
    const double slope = BevelWidth * Supersample;
    double gx = (At(height, x + 1, y) - At(height, x - 1, y)) * 0.5 * slope;
    double gy = (At(height, x, y + 1) - At(height, x, y - 1)) * 0.5 * slope;
    double nx = -gx, ny = -gy, nz = 1;
    double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    const double lx = -0.55, ly = -0.75, lz = 0.9;
    const double lightLength = std::sqrt(lx * lx + ly * ly + lz * lz);
    double flat = lz / lightLength;
    double diffuse = (nx * lx + ny * ly + nz * lz) / (length * lightLength);
    Rgb face = Chrome(lineHeight[y * HiWidth + x]);
    if (diffuse >= flat) {
        double t = std::min(1.0, (diffuse - flat) / (1 - flat) * 1.6);
        return Mix(face, Rgb{58, 54, 63}, t);
    }
    double t = std::min(1.0, (flat - diffuse) / flat * 1.3);
    return Mix(face, Rgb{4, 3, 18}, t);
}

struct Sample {
    Rgb color;
    int cluster;
};

// Groups the samples into `count` colours (k-means in RGB, seeded along the
// brightness order), keeping every group non-empty. Returns the group colours.
std::vector<Rgb> Cluster(std::vector<Sample*>& samples, int count)
{
    if (static_cast<int>(samples.size()) < count) {
        std::fprintf(stderr, "draw_logo: too few pixels for %d colours.\n", count);
        std::exit(1);
    }
    std::sort(samples.begin(), samples.end(), [](const Sample* a, const Sample* b) {
        return a->color.r + a->color.g + a->color.b < b->color.r + b->color.g + b->color.b;
    });
    std::vector<Rgb> centres(count);
    for (int i = 0; i < count; ++i)
        centres[i] = samples[(samples.size() * (2 * i + 1)) / (2 * count)]->color;
    for (int round = 0; round < 60; ++round) {
        std::vector<Rgb> sums(count, Rgb{0, 0, 0});
        std::vector<int> sizes(count, 0);
        for (Sample* s : samples) {
            int best = 0;
            for (int i = 1; i < count; ++i)
                if (Distance2(s->color, centres[i]) < Distance2(s->color, centres[best]))
                    best = i;
            s->cluster = best;
            sums[best] = sums[best] + s->color;
            ++sizes[best];
        }
        for (int i = 0; i < count; ++i) {
            if (sizes[i]) {
                centres[i] = sums[i] * (1.0 / sizes[i]);
                continue;
            }
            // An empty group takes over the sample farthest from its own centre.
            Sample* far = samples[0];
            for (Sample* s : samples)
                if (Distance2(s->color, centres[s->cluster]) > Distance2(far->color, centres[far->cluster]))
                    far = s;
            centres[i] = far->color;
            far->cluster = i;
        }
    }
    return centres;
}

uint8_t SixBit(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 63L)); }

// The fixed part of the palette that the rest of the intro relies on.
void FillFixedPalette(std::array<std::array<uint8_t, 3>, 256>& palette)
{
    for (auto& entry : palette)
        entry = {0, 0, 0};
    for (int i = 97; i <= 159; ++i)
        palette[i] = {uint8_t(i - 96), uint8_t(i - 96), uint8_t(i - 96)};
    for (int i = 160; i <= 175; ++i)
        palette[i] = {0, uint8_t(63 - 2 * (i - 160)), 0};
    for (int i = 176; i <= 190; ++i)
        palette[i] = {0, uint8_t(30 - 2 * (i - 176)), 0};
    palette[201] = {49, 0, 63};
}

void WritePng(const char* path, const std::vector<uint8_t>& pixels,
              const std::array<std::array<uint8_t, 3>, 256>& palette)
{
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::fprintf(stderr, "draw_logo: cannot write %s.\n", path);
        std::exit(1);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "draw_logo: cannot write %s.\n", path);
        std::exit(1);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, Width, Height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // 6-bit DAC levels widened to 8 bits so that shifting right by 2 gives them back.
    png_color colors[256];
    for (int i = 0; i < 256; ++i) {
        colors[i].red = uint8_t(palette[i][0] << 2 | palette[i][0] >> 4);
        colors[i].green = uint8_t(palette[i][1] << 2 | palette[i][1] >> 4);
        colors[i].blue = uint8_t(palette[i][2] << 2 | palette[i][2] >> 4);
    }
    png_set_PLTE(png, info, colors, 256);
    png_write_info(png, info);
    for (int y = 0; y < Height; ++y)
        png_write_row(png, pixels.data() + y * Width);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: draw_logo OUTPUT.png [FONT.ttf]\n");
        return 2;
    }
    Plane coverage, lineHeight;
    RenderTitle(argc == 3 ? argv[2] : DefaultFont, coverage, lineHeight);

    const int bevel = static_cast<int>(BevelWidth * Supersample);
    Plane height = DistanceInside(coverage, bevel);
    for (double& h : height) {
        double t = h / bevel;
        h = t * t * (3 - 2 * t);
    }
    Plane outline = Dilate(coverage, static_cast<int>(OutlineWidth * Supersample));
    Plane shadow = CastShadow(outline, static_cast<int>(ShadowOffsetX * Supersample),
                              static_cast<int>(ShadowOffsetY * Supersample), ShadowBlur * Supersample);

    // Composite shadow, outline and letters over black, then average each pixel's samples.
    const Rgb shadowColor{16, 13, 24}, outlineColor{3, 2, 12};
    std::vector<Sample> pixels(DrawnWidth * Height);
    std::vector<double> letterCover(DrawnWidth * Height, 0);
    for (int py = 0; py < Height; ++py)
        for (int px = 0; px < DrawnWidth; ++px) {
            Rgb sum{0, 0, 0};
            double cover = 0;
            for (int sy = 0; sy < Supersample; ++sy)
                for (int sx = 0; sx < Supersample; ++sx) {
                    int x = px * Supersample + sx, y = py * Supersample + sy;
                    Rgb color = shadowColor * (ShadowStrength * At(shadow, x, y));
                    color = Mix(color, outlineColor, At(outline, x, y));
                    if (At(coverage, x, y) > 0)
                        color = Mix(color, ShadeLetter(height, lineHeight, x, y), At(coverage, x, y));
                    sum = sum + color;
                    cover += At(outline, x, y);
                }
            const double samples = Supersample * Supersample;
            pixels[py * DrawnWidth + px] = {sum * (1 / samples), -1};
            letterCover[py * DrawnWidth + px] = cover / samples;
        }

    // Letters and their outline take the 80 sorted colours, the shadow the 8 after them.
    std::vector<Sample*> letters, shade;
    for (size_t i = 0; i < pixels.size(); ++i) {
        Rgb c = pixels[i].color;
        if (letterCover[i] >= 0.5)
            letters.push_back(&pixels[i]);
        else if (c.r + c.g + c.b >= ShadowCutoff)
            shade.push_back(&pixels[i]);
    }
    std::vector<Rgb> letterCentres = Cluster(letters, LetterColors);
    std::vector<Rgb> shadeCentres = Cluster(shade, ShadowColors);

    std::array<std::array<uint8_t, 3>, 256> palette;
    FillFixedPalette(palette);
    std::vector<int> order(LetterColors);
    for (int i = 0; i < LetterColors; ++i)
        order[i] = i;
    auto key = [&](int i) {
        Rgb c = letterCentres[i];
        return std::array<uint8_t, 3>{SixBit(c.r), SixBit(c.g), SixBit(c.b)};
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    std::vector<int> letterIndex(LetterColors);
    for (int rank = 0; rank < LetterColors; ++rank) {
        letterIndex[order[rank]] = 1 + rank;
        palette[1 + rank] = key(order[rank]);
    }
    for (int i = 0; i < ShadowColors; ++i) {
        Rgb c = shadeCentres[i];
        palette[1 + LetterColors + i] = {SixBit(c.r), SixBit(c.g), SixBit(c.b)};
    }

    std::vector<uint8_t> image(Width * Height, 0);
    for (Sample* s : letters)
        image[(s - pixels.data()) / DrawnWidth * Width + (s - pixels.data()) % DrawnWidth] =
            uint8_t(letterIndex[s->cluster]);
    for (Sample* s : shade)
        image[(s - pixels.data()) / DrawnWidth * Width + (s - pixels.data()) % DrawnWidth] =
            uint8_t(1 + LetterColors + s->cluster);

    for (int x = 0; x < Width; ++x)
        if (image[x] != 0) {
            std::fprintf(stderr, "draw_logo: the top row must stay empty; move the title down.\n");
            return 1;
        }
    size_t zeros = std::count(image.begin(), image.end(), 0);
    WritePng(argv[1], image, palette);
    std::printf("draw_logo: %s: %zu letter, %zu shadow and %zu background pixels (%.1f%%)\n", argv[1],
                letters.size(), shade.size(), zeros, 100.0 * zeros / (Width * Height));
    return 0;
}
