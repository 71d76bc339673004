// Unsharp mask: the picture plus its difference from the blurred picture, times the
// intensity. On premultiplied colour; the result keeps the picture's alpha.
uniform sampler2D sampler2d;
uniform sampler2D blurredSampler;
uniform float inputIntensity;
varying vec2 myTexCoord;

void main(void)
{
    vec4 c = texture2D(sampler2d, myTexCoord);
    vec4 b = texture2D(blurredSampler, myTexCoord);
    vec3 result = c.rgb + (c.rgb - b.rgb) * inputIntensity;
    gl_FragColor = vec4(clamp(result, vec3(0.0), vec3(c.a)), c.a);
}
