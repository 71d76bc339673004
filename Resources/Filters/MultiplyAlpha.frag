// Merges two removal masks, whose alpha marks the pixels to remove (1: removed). What each
// mask keeps multiplies, so the result removes what either removes. "factor" weighs the
// alpha of the input picture (x) and of "inputImage1" (y). The result is the mask as
// premultiplied white.
uniform sampler2D sampler2d;
uniform sampler2D inputImage1;
uniform vec2 factor;
varying vec2 myTexCoord;

void main(void)
{
    float kept = (1.0 - texture2D(sampler2d, myTexCoord).a * factor.x)
               * (1.0 - texture2D(inputImage1, myTexCoord).a * factor.y);
    gl_FragColor = vec4(clamp(1.0 - kept, 0.0, 1.0));
}
