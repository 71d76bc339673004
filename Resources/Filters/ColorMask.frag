// The background remover's colour test, on a picture in CIE L*a*b* as CIRGB2LAB writes it
// into 8-bit channels (red = L / 100, green = a / 255 + 0.5, blue = b / 255 + 0.5).
// "color" is the seed colour in the same channels, "tolerance" the square of the largest
// colour difference (CIE76 delta E, in Lab units) that still counts as similar. Similar
// pixels are written black (red 0, the pixels the fill may enter), the others white.
uniform sampler2D sampler2d;
uniform vec3 color;
uniform float tolerance;
varying vec2 myTexCoord;

void main(void)
{
    vec3 difference = (texture2D(sampler2d, myTexCoord).rgb - color) * vec3(100.0, 255.0, 255.0);
    // The margin absorbs rounding: a pixel of the seed's own bytes is similar at tolerance 0.
    float closed = dot(difference, difference) <= tolerance + 0.001 ? 0.0 : 1.0;
    gl_FragColor = vec4(vec3(closed), 1.0);
}
