// Gloom: the picture multiplied by its own blur and mixed with the original by the
// intensity. Highlights take on the darkness around them and dark areas spread softly,
// the counterpart of a bloom (which screens the blur over the picture). On colours
// without their alpha; the result keeps the picture's alpha.
uniform sampler2D sampler2d;
uniform sampler2D blurredSampler;
uniform float inputIntensity;
varying vec2 myTexCoord;

void main(void)
{
    vec4 c = texture2D(sampler2d, myTexCoord);
    vec4 b = texture2D(blurredSampler, myTexCoord);
    vec3 colour = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
    vec3 blurred = b.a > 0.0 ? b.rgb / b.a : vec3(0.0);
    vec3 result = clamp(mix(colour, colour * blurred, inputIntensity), 0.0, 1.0);
    gl_FragColor = vec4(result * c.a, c.a);
}
