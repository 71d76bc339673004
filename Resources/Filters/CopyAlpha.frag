// The picture with the pixels that the mask "inputImage1" removes (its alpha, 1: removed)
// made transparent; the other pixels keep their colour and alpha. Pictures are
// premultiplied, so the colour goes with the alpha.
uniform sampler2D sampler2d;
uniform sampler2D inputImage1;
varying vec2 myTexCoord;

void main(void)
{
    gl_FragColor = texture2D(sampler2d, myTexCoord) * (1.0 - texture2D(inputImage1, myTexCoord).a);
}
