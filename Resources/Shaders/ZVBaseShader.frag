// The base effect's pixels: the vertex colour (premultiplied) modulated by each texture
// in use; the first texture unless u_texture0disabled says it is off.
uniform sampler2D u_sampler0;
uniform bool u_texture0disabled;
varying lowp vec4 v_color;
varying mediump vec2 v_texcoord0;
#ifdef TEXCOORD1
uniform sampler2D u_sampler1;
varying mediump vec2 v_texcoord1;
#endif
#ifdef TEXCOORD2
uniform sampler2D u_sampler2;
varying mediump vec2 v_texcoord2;
#endif

void main(void)
{
    lowp vec4 color = v_color;
    if (!u_texture0disabled)
        color *= texture2D(u_sampler0, v_texcoord0);
#ifdef TEXCOORD1
    color *= texture2D(u_sampler1, v_texcoord1);
#endif
#ifdef TEXCOORD2
    color *= texture2D(u_sampler2, v_texcoord2);
#endif
    gl_FragColor = color;
}
