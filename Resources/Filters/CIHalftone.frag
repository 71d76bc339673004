// A comic-print halftone: ink dots on a 45-degree screen, each dot growing with the
// darkness of the picture under it until the dots join (a threshold screen, so shapes
// inside a dot follow the picture). The ink of a pixel is its colour with the white
// taken out, (colour - luminance) / (1 - luminance): grey prints black, red prints red,
// and ink coverage plus white paper average back to about the colour.
//
// "dotWidth": half the distance between dot centres, in pixels. "level": 0 leaves the
// picture as it is, 1 gives the dots alone; between, the two are mixed. Alpha stays.
uniform sampler2D sampler2d;
uniform float level;
uniform float dotWidth;
uniform float textureWidth;
uniform float textureHeight;
varying vec2 myTexCoord;

void main(void)
{
    vec4 c = texture2D(sampler2d, myTexCoord);
    vec3 rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
    float luminance = dot(rgb, vec3(0.2126, 0.7152, 0.0722));
    float darkness = 1.0 - luminance;

    // The screen, 0 at the dot centres rising to 1 between them.
    float spacing = max(2.0 * dotWidth, 2.0);
    vec2 pixel = myTexCoord * vec2(textureWidth, textureHeight);
    vec2 q = mat2(0.70710678, -0.70710678, 0.70710678, 0.70710678) * pixel / spacing;
    float screen = 0.5 - 0.25 * (cos(6.28318531 * q.x) + cos(6.28318531 * q.y));
    // A soft edge of about one pixel.
    float edge = clamp(1.5 / spacing, 0.02, 0.5);
    float inked = smoothstep(screen - edge, screen + edge, darkness);

    vec3 ink = luminance < 0.999 ? clamp((rgb - luminance) / (1.0 - luminance), 0.0, 1.0) : vec3(1.0);
    vec3 printed = mix(vec3(1.0), ink, inked);
    vec3 result = mix(rgb, printed, clamp(level, 0.0, 1.0));
    gl_FragColor = vec4(result * c.a, c.a);
}
