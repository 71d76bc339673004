// The base effect's vertex stage: positions through u_mvp; the vertex colour and the
// coordinates of each texture in use passed on. The effect puts its "#define" lines in
// front: TEXCOORD1 and TEXCOORD2 when the second and third textures are in use, and
// empty precision qualifiers.
attribute highp vec4 a_position;
attribute lowp vec4 a_color;
attribute mediump vec2 a_texcoord0;
uniform highp mat4 u_mvp;
varying lowp vec4 v_color;
varying mediump vec2 v_texcoord0;
#ifdef TEXCOORD1
attribute mediump vec2 a_texcoord1;
varying mediump vec2 v_texcoord1;
#endif
#ifdef TEXCOORD2
attribute mediump vec2 a_texcoord2;
varying mediump vec2 v_texcoord2;
#endif

void main(void)
{
    gl_Position = u_mvp * a_position;
    v_color = a_color;
    v_texcoord0 = a_texcoord0;
#ifdef TEXCOORD1
    v_texcoord1 = a_texcoord1;
#endif
#ifdef TEXCOORD2
    v_texcoord2 = a_texcoord2;
#endif
}
