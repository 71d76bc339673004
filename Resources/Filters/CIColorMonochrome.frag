// Shades of one colour: the luminance of each pixel (Rec. 709 weights, on the colour
// without its alpha) times the colour, mixed with the original by the intensity. The
// result keeps the pixel's alpha and is premultiplied again.
uniform sampler2D sampler2d;
uniform vec4 inputColor;
uniform float inputIntensity;
varying vec2 myTexCoord;

void main(void)
{
    vec4 c = texture2D(sampler2d, myTexCoord);
    vec3 rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
    float luminance = dot(rgb, vec3(0.2126, 0.7152, 0.0722));
    vec3 mono = luminance * inputColor.rgb;
    vec3 result = clamp(mix(rgb, mono, inputIntensity), 0.0, 1.0);
    gl_FragColor = vec4(result * c.a, c.a);
}
