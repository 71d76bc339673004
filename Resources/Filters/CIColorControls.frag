// Colour controls, in the order photo editors apply them: saturation (a mix between the
// pixel's Rec. 709 luminance and its colour: 0 grey, 1 unchanged, above 1 more vivid),
// brightness (added), contrast (scaled about mid grey). On the colour without its alpha;
// the result keeps the pixel's alpha and is premultiplied again.
uniform sampler2D sampler2d;
uniform float inputSaturation;
uniform float inputBrightness;
uniform float inputContrast;
varying vec2 myTexCoord;

void main(void)
{
    vec4 c = texture2D(sampler2d, myTexCoord);
    vec3 rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
    float luminance = dot(rgb, vec3(0.2126, 0.7152, 0.0722));
    rgb = mix(vec3(luminance), rgb, inputSaturation);
    rgb += inputBrightness;
    rgb = (rgb - 0.5) * inputContrast + 0.5;
    gl_FragColor = vec4(clamp(rgb, 0.0, 1.0) * c.a, c.a);
}
