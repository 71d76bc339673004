// Exposure: the colour times 2 to the power of "inputEV" (stops), as a camera's
// exposure compensation; premultiplied colour scales alike, alpha stays.
uniform sampler2D sampler2d;
uniform float inputEV;
varying vec2 myTexCoord;

void main(void)
{
    vec4 c = texture2D(sampler2d, myTexCoord);
    gl_FragColor = vec4(clamp(c.rgb * exp2(inputEV), vec3(0.0), vec3(c.a)), c.a);
}
