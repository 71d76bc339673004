// Sharpens the luminance only: the difference between the pixel's luminance and that of
// the blurred picture (Rec. 709 weights), times the sharpness, is added to every channel
// of the colour without its alpha, so hues stay as they are. The result keeps the
// picture's alpha.
uniform sampler2D sampler2d;
uniform sampler2D blurredSampler;
uniform float inputSharpness;
varying vec2 myTexCoord;

void main(void)
{
    vec4 c = texture2D(sampler2d, myTexCoord);
    vec4 b = texture2D(blurredSampler, myTexCoord);
    vec3 colour = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
    vec3 blurred = b.a > 0.0 ? b.rgb / b.a : vec3(0.0);
    const vec3 rec709 = vec3(0.2126, 0.7152, 0.0722);
    float detail = dot(colour, rec709) - dot(blurred, rec709);
    vec3 result = clamp(colour + detail * inputSharpness, 0.0, 1.0);
    gl_FragColor = vec4(result * c.a, c.a);
}
