// Separable Gaussian blur of standard deviation inputRadius (pixels), in two passes:
// "direction" is one texel along the pass, (1/w, 0) across the rows, then (0, 1/h) down
// the columns. The kernel reaches 3 sigma (up to sigma 340) and is normalised over its
// taps; the picture's edges extend outwards (samples are clamped to its own texels, so
// the texture's padding is never read). Taps go in pairs: one bilinear lookup between two
// texels, placed by their weights, reads both; the weights follow by recurrence, three
// exp a pixel.
//
// From sigma 5 the blur runs on a coarser grid of step f (2 from sigma 5, 4 from 10, so
// that the blurred picture is smooth over a step):
//   across, the first pass writes a small grid into the first texels: column 0 the
//   horizontal blur at x = 0, columns 1..n at the centres of blocks f pixels wide,
//   column n + 1 at x = w - 1; row 0 of the picture's first row, rows 1..m of the mean of
//   a block of f rows (a bilinear lookup between two rows reads both), row m + 1 of its
//   last row. Every other pixel is discarded, and runs no turn of the loop (llvmpipe
//   carries on past a discard).
//   down, the second pass interpolates the grid's columns linearly at each pixel and
//   blurs its rows with the Gaussian narrowed by the variance of the rows' mean
//   ((f^2 - 1) / 12); rows before the first block and after the last are the edge rows,
//   so the edges extend exactly as in the plain blur.
// Below sigma 5 (f = 1) the passes are the plain separable blur.
//
// Both passes run one loop of two lookups a turn (two pairs of taps, or across the grid
// of step 4 one pair over the block's two pairs of rows), as long for every pixel as the
// radius makes it: llvmpipe, like many GPUs, runs the loops of both sides of a branch,
// and loops whose length varies by pixel or that nest cost it more than the lookups.
uniform sampler2D sampler2d;
uniform float inputRadius;
uniform vec2 direction;
uniform float textureWidth;
uniform float textureHeight;
uniform float imageWidth;
uniform float imageHeight;
varying vec2 myTexCoord;

void main(void)
{
    vec2 size = vec2(textureWidth, textureHeight);
    vec2 image = vec2(imageWidth, imageHeight);
    vec2 pixel = floor(myTexCoord * size);
    float sigma = max(inputRadius, 0.5);
    // The grid must fit into the texture with its two edge rows and columns.
    float f = sigma < 5.0 || min(image.x, image.y) < 16.0 ? 1.0 : sigma < 10.0 ? 2.0 : 4.0;
    bool coarse = f > 1.0;
    bool across = direction.y == 0.0;
    float centre = 0.5 * (f - 1.0);
    vec2 cells = coarse ? ceil(image / f) : image;
    bool outside = across && coarse && (pixel.x > cells.x + 1.0 || pixel.y > cells.y + 1.0);
    if (outside)
        discard;

    // Across: taps along x at full resolution, around the grid column's position, in one
    // row (the pixel's, or an edge row), or the rows of a block.
    float x = !coarse ? pixel.x
              : pixel.x == 0.0 ? 0.0
              : pixel.x == cells.x + 1.0 ? image.x - 1.0 : f * (pixel.x - 1.0) + centre;
    bool block = coarse && pixel.y > 0.0 && pixel.y <= cells.y;
    float row = !coarse ? pixel.y : pixel.y == 0.0 ? 0.0 : block ? f * (pixel.y - 1.0) : image.y - 1.0;
    // Where the two lookups of a turn read: the row's centre, the middle of a block of
    // two rows, or the middles of a block's two pairs of rows.
    vec2 rows = !block ? vec2(row + 0.5) : f == 2.0 ? vec2(row + 1.0) : vec2(row + 1.0, row + 3.0);

    // Down: taps along the grid's rows, by their index from the first (1 on the coarse
    // grid, whose row 0 stands for every block before it), at the grid column that
    // interpolates this pixel between the edge columns and the blocks' centres.
    float lastCentre = f * (cells.x - 1.0) + centre;
    float column = !coarse ? pixel.x
                   : pixel.x <= centre ? pixel.x / centre
                   : pixel.x > lastCentre ? cells.x + (pixel.x - lastCentre) / (image.x - 1.0 - lastCentre)
                   : 1.0 + (pixel.x - centre) / f;
    float lastRow = coarse ? cells.y + 1.0 : cells.y - 1.0;
    float y = (pixel.y - centre) / f + (coarse ? 1.0 : 0.0);
    float rowsSigma = sqrt(max(sigma * sigma - (f * f - 1.0) / 12.0, 0.25)) / f;

    // The pass's taps, at first, first + 1, ... in texels along the pass, reaching 3 s
    // (their Gaussian's sigma in the same units) on both sides of `at`.
    float at = across ? x : y;
    float s = across ? sigma : rowsSigma;
    float first = floor(at - 3.0 * s);
    bool twoPairs = !(across && f == 4.0);
    float taps = floor(6.0 * s) + 2.0;
    int turns = outside ? 0 : int(min(ceil(taps / (twoPairs ? 4.0 : 2.0)), 1024.0));
    vec2 lowest = vec2(0.5);
    vec2 highest = across ? image - 0.5 : vec2(image.x - 0.5, lastRow + 0.5);
    float k = -0.5 / (s * s);
    float d = first - at;
    float g = exp(k * d * d);
    float r = exp(k * (2.0 * d + 1.0));
    float c = exp(2.0 * k);
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int turn = 0; turn < turns; ++turn) {
        float t = first + (twoPairs ? 4.0 : 2.0) * float(turn);
        float a0 = g;
        g *= r;
        r *= c;
        float b0 = g;
        g *= r;
        r *= c;
        // The second pair (when the turn takes two), else the first again.
        float a1 = twoPairs ? g : a0;
        float g1 = g * r;
        float r1 = r * c;
        float b1 = twoPairs ? g1 : b0;
        g = twoPairs ? g1 * r1 : g;
        r = twoPairs ? r1 * c : r;
        float w0 = a0 + b0;
        float w1 = a1 + b1;
        float along0 = t + 0.5 + b0 / w0;
        float along1 = twoPairs ? t + 2.5 + b1 / w1 : along0;
        vec2 p0 = across ? vec2(along0, rows.x) : vec2(column + 0.5, along0);
        vec2 p1 = across ? vec2(along1, rows.y) : vec2(column + 0.5, along1);
        vec4 tap0 = texture2D(sampler2d, clamp(p0, lowest, highest) / size);
        vec4 tap1 = texture2D(sampler2d, clamp(p1, lowest, highest) / size);
        // One pair over two pairs of rows: each lookup holds half the pair's weight.
        float h0 = twoPairs ? w0 : 0.5 * w0;
        float h1 = twoPairs ? w1 : 0.5 * w0;
        sum += h0 * tap0 + h1 * tap1;
        total += h0 + h1;
    }
    gl_FragColor = sum / total;
}
