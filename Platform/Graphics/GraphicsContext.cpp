#include <Platform/Graphics/GraphicsContext.h>

#include <Platform/Graphics/detail/CairoPaths.h>
#include <Platform/Graphics/GlyphMaskCache.h>
#include <Platform/Graphics/PDFDocument.h>
#include <Platform/Graphics/PictureIdentity.h>
#include <Platform/Graphics/ShadowBlur.h>
#include <Platform/Graphics/ShadowBlurCache.h>
#include <Platform/Graphics/detail/TextFontFaces.h>

#include <Platform/Core/SystemLog.h>

#include <QByteArray>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <numbers>

namespace platform {

// ---- Internal types

struct GraphicsContext::MaskClip {
    cairo_pattern_t* pattern = nullptr;   // alpha mask in the user space of the clip
    cairo_matrix_t userToDevice{};        // the transformation when the clip was made

    MaskClip(cairo_pattern_t* p, const cairo_matrix_t& m) : pattern(p), userToDevice(m) {}
    ~MaskClip() { cairo_pattern_destroy(pattern); }
    MaskClip(const MaskClip&) = delete;
    MaskClip& operator=(const MaskClip&) = delete;
};

struct GraphicsContext::State {
    AffineTransform ctm;
    RGBAColor fill = RGBAColor::black();
    RGBAColor stroke = RGBAColor::black();
    double alpha = 1;
    BlendMode blend = BlendMode::Normal;
    std::optional<Shadow> shadow;
    StrokeStyle strokeStyle;
    double flatness = 0;   // 0: the default tolerance
    bool antialias = true;
    InterpolationQuality interpolation = InterpolationQuality::Default;
    std::vector<std::shared_ptr<const MaskClip>> masks;
};

struct GraphicsContext::Layer {
    std::size_t stateIndex;   // the state pushed when the layer began
    Rect deviceExtents;       // where the layer can hold anything
};

// One drawing operation, as the compositing steps see it.
struct GraphicsContext::Operation {
    // Draws the content with the operator cr has and the alpha given; cr's matrix is
    // the user-to-device transformation (possibly offset, for a shadow).
    std::function<void(cairo_t* cr, double alpha)> paint;
    // Adds the area the content covers to cr's path (with cr's matrix) and sets the
    // fill rule to use for it; null when the content covers the whole clip.
    std::function<void(cairo_t* cr)> shape;
    // Where the content can paint, in device space; null when unknown (the clip).
    Rect deviceExtents = Rect::null();
};

namespace {

enum Fault : unsigned {
    FaultNonFinitePath = 1u << 0,
    FaultCairoError = 1u << 1,
    FaultNoPage = 1u << 2,
    FaultUnbalancedRestore = 1u << 3,
    FaultUnbalancedLayer = 1u << 4,
    FaultNoGlyphDrawer = 1u << 5,
    FaultBadImage = 1u << 6,
    FaultBadDash = 1u << 7,
    FaultPlusDarkerVector = 1u << 8,
    FaultBadTransform = 1u << 9,
    FaultBadValue = 1u << 10,
    FaultBadLineWidth = 1u << 11,
    FaultLargeShadow = 1u << 12,
};

// The calling thread's current contexts. A plain pointer, made on the first push and
// freed when the stack empties, so that a context destroyed late in the thread's (or
// the process's) life never meets a destroyed stack.
thread_local std::vector<GraphicsContext*>* t_currentStack = nullptr;

std::mutex g_glyphDrawerMutex;
std::shared_ptr<const GlyphRunDrawer> g_glyphDrawer;

cairo_matrix_t toCairo(const AffineTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

using platform::detail::appendPath;

cairo_fill_rule_t cairoFillRule(FillRule rule)
{
    return rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

cairo_filter_t cairoFilter(InterpolationQuality quality)
{
    switch (quality) {
    case InterpolationQuality::None: return CAIRO_FILTER_NEAREST;
    case InterpolationQuality::Low: return CAIRO_FILTER_BILINEAR;
    case InterpolationQuality::High: return CAIRO_FILTER_BEST;
    case InterpolationQuality::Medium:
    case InterpolationQuality::Default: return CAIRO_FILTER_GOOD;
    }
    return CAIRO_FILTER_GOOD;
}

void applyStrokeStyle(cairo_t* cr, const StrokeStyle& s)
{
    cairo_set_line_width(cr, s.lineWidth);
    cairo_set_line_cap(cr, s.cap == LineCap::Round ? CAIRO_LINE_CAP_ROUND
                           : s.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                      : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, s.join == LineJoin::Round ? CAIRO_LINE_JOIN_ROUND
                            : s.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                        : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, s.miterLimit);
    cairo_set_dash(cr, s.dash.empty() ? nullptr : s.dash.data(), int(s.dash.size()), s.dashPhase);
}

void setSourceColor(cairo_t* cr, const RGBAColor& color, double alpha)
{
    const RGBAColor c = color.clamped();
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
}

// Keeps a picture's pixels alive for as long as cairo holds the surface made over them.
const cairo_user_data_key_t kImageKey{};

// A cairo surface over the memory of `picture`, which the surface keeps alive for as
// long as cairo holds it; null when cairo refuses it.
cairo_surface_t* surfaceOverPicture(const QImage& picture, cairo_format_t format)
{
    auto* keeper = new QImage(picture);
    // constBits: reading never detaches, so the memory is the picture's own.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<uchar*>(keeper->constBits()), format,
                                                                   keeper->width(), keeper->height(),
                                                                   int(keeper->bytesPerLine()));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        delete keeper;
        return nullptr;
    }
    cairo_surface_set_user_data(surface, &kImageKey, keeper, [](void* p) { delete static_cast<QImage*>(p); });
    return surface;
}

// Names the pixels of `surface` for cairo's PDF backend, which writes a single image
// object for all the draws whose sources carry the same name instead of one per draw.
void setPictureName(cairo_surface_t* surface, const QByteArray& name)
{
    auto* bytes = static_cast<unsigned char*>(std::malloc(size_t(name.size())));
    if (!bytes)
        return;
    std::memcpy(bytes, name.constData(), size_t(name.size()));
    if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_UNIQUE_ID, bytes, (unsigned long)name.size(), std::free,
                                    bytes)
        != CAIRO_STATUS_SUCCESS)
        std::free(bytes);
}

// A surface over a picture's own memory where its layout allows, else over a converted
// copy; null for a null picture.
cairo_surface_t* surfaceForImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    cairo_surface_t* surface = nullptr;
    switch (image.format()) {
    case QImage::Format_ARGB32_Premultiplied: surface = surfaceOverPicture(image, CAIRO_FORMAT_ARGB32); break;
    case QImage::Format_RGB32: surface = surfaceOverPicture(image, CAIRO_FORMAT_RGB24); break;
    default:
        if (image.hasAlphaChannel())
            surface = surfaceOverPicture(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), CAIRO_FORMAT_ARGB32);
        else
            surface = surfaceOverPicture(image.convertToFormat(QImage::Format_RGB32), CAIRO_FORMAT_RGB24);
        break;
    }
    return surface;
}

// An A8 surface of a mask picture: its alpha, or for greyscale pictures without alpha
// its grey level.
cairo_surface_t* alphaSurfaceForMask(const QImage& mask)
{
    if (mask.isNull())
        return nullptr;
    cairo_surface_t* surface = nullptr;
    if (mask.format() == QImage::Format_Alpha8 || mask.format() == QImage::Format_Grayscale8)
        surface = surfaceOverPicture(mask, CAIRO_FORMAT_A8);   // same layout as A8: used in place
    else if (mask.hasAlphaChannel())
        surface = surfaceOverPicture(mask.convertToFormat(QImage::Format_Alpha8), CAIRO_FORMAT_A8);
    else
        surface = surfaceOverPicture(mask.convertToFormat(QImage::Format_Grayscale8), CAIRO_FORMAT_A8);
    return surface;
}

// A path of one rectangle in device space, whatever cr's matrix.
void addDeviceRect(cairo_t* cr, const Rect& r)
{
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
    cairo_restore(cr);
}

// A pattern of a picture surface laid out by `matrix` (user → pixels).
cairo_pattern_t* picturePattern(cairo_surface_t* surface, const cairo_matrix_t& matrix, cairo_filter_t filter,
                                cairo_extend_t extend)
{
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_filter(pattern, filter);
    cairo_pattern_set_extend(pattern, extend);
    return pattern;
}

// The pattern matrix that lays a picture of w × h pixels upright into `rect` of y-up
// user space: user → pixel coordinates, first row at rect's maxY.
cairo_matrix_t pictureMatrix(const Rect& rect, double w, double h, double sx = 0, double sy = 0)
{
    cairo_matrix_t m;
    const double kx = w / rect.width();
    const double ky = h / rect.height();
    cairo_matrix_init(&m, kx, 0, 0, -ky, sx - rect.minX() * kx, sy + rect.maxY() * ky);
    return m;
}

bool usableRect(const Rect& r)
{
    return !r.isNull() && std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width)
        && std::isfinite(r.size.height) && r.width() > 0 && r.height() > 0;
}

}  // namespace

// ---- Construction

GraphicsContext::GraphicsContext(cairo_surface_t* surface, const AffineTransform& initialCTM,
                                 const AffineTransform& deviceFromBase, bool flipped)
    : m_surface(surface), m_cr(cairo_create(surface)), m_deviceFromBase(deviceFromBase), m_flipped(flipped)
{
    m_states.emplace_back();
    m_states.back().ctm = initialCTM;
}

GraphicsContext::~GraphicsContext()
{
    // A context that dies while current reads as "no context" afterwards rather than
    // leaving a dangling pointer on the stack.
    if (t_currentStack) {
        for (GraphicsContext*& entry : *t_currentStack) {
            if (entry == this) {
                entry = nullptr;
                --m_currentCount;
            }
        }
    }
    if (m_currentCount.load() > 0)
        systemLog(QStringLiteral("GraphicsContext: destroyed while current on another thread"));
    releaseCairo();
}

void GraphicsContext::releaseCairo()
{
    releaseHeldSources();
    m_layers.clear();
    m_states.clear();
    if (m_cr) {
        cairo_destroy(m_cr);
        m_cr = nullptr;
    }
    if (m_surface) {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
    }
}

bool GraphicsContext::drawsForPDF() const
{
    return m_surface && cairo_surface_get_type(m_surface) == CAIRO_SURFACE_TYPE_PDF;
}

void GraphicsContext::namePicture(cairo_surface_t* surface, const QImage& picture, const QByteArray& variant)
{
    if (!surface || !drawsForPDF())
        return;
    nameSource(surface, "toonfold-" + PictureIdentity::of(picture) + '-' + variant);
}

bool GraphicsContext::nameDrawnPicture(cairo_surface_t* surface, const QImage& picture, const QByteArray& variant)
{
    if (!surface || !drawsForPDF())
        return false;
    // One name for every draw, on this page and on others: one image object. cairo 1.16
    // would list it in the page's resources once per draw under one key (an invalid page
    // dictionary), so a draw after the first on a page goes into a group of its own,
    // whose resources list it once.
    const QByteArray name = "toonfold-" + PictureIdentity::of(picture) + '-' + variant;
    setPictureName(surface, name);
    return ++m_pictureUsesOnPage[name] > 1;
}

void GraphicsContext::nameSource(cairo_surface_t* surface, QByteArray name)
{
    if (!surface || !drawsForPDF())
        return;
    // cairo 1.16 lists an image object in a page's resources once for every draw, and a
    // repeated key makes the page dictionary invalid: the n-th draw of a picture on a
    // page gets the n-th name, each still shared by all pages.
    const int use = ++m_pictureUsesOnPage[name];
    name += '#' + QByteArray::number(use);
    setPictureName(surface, name);
}

// cairo's PDF surface records a page and writes it when the page ends. A source surface
// released before then is copied whole into the recording (its copy-on-write snapshot),
// a photo's pixels at every draw, only to be written from the copy; held until the page
// is written, the recording reads the source's own pixels and nothing is copied.
void GraphicsContext::holdUntilPageWritten(cairo_surface_t* surface)
{
    if (surface && drawsForPDF())
        m_heldUntilPageWritten.push_back(cairo_surface_reference(surface));
}

void GraphicsContext::releaseHeldSources()
{
    for (cairo_surface_t* surface : m_heldUntilPageWritten)
        cairo_surface_destroy(surface);
    m_heldUntilPageWritten.clear();
}

void GraphicsContext::resetState(const AffineTransform& initialCTM, const AffineTransform& deviceFromBase)
{
    m_pictureUsesOnPage.clear();
    if (m_cr)
        cairo_destroy(m_cr);
    m_cr = cairo_create(m_surface);
    m_layers.clear();
    m_states.clear();
    m_states.emplace_back();
    m_states.back().ctm = initialCTM;
    m_deviceFromBase = deviceFromBase;
}

void GraphicsContext::unwindState()
{
    while (!m_layers.empty())
        endTransparencyLayer();
    while (m_states.size() > 1) {
        cairo_restore(m_cr);
        m_states.pop_back();
    }
}

void GraphicsContext::warnOnce(unsigned fault, const char* message) const
{
    if (m_warned & fault)
        return;
    m_warned |= fault;
    systemLog(QStringLiteral("GraphicsContext: ") + QString::fromUtf8(message));
}

// ---- Current-context stack

GraphicsContext* GraphicsContext::current()
{
    return t_currentStack ? t_currentStack->back() : nullptr;
}

void GraphicsContext::pushCurrent(GraphicsContext* context)
{
    if (!t_currentStack)
        t_currentStack = new std::vector<GraphicsContext*>;
    t_currentStack->push_back(context);
    if (context)
        ++context->m_currentCount;
}

void GraphicsContext::popCurrent()
{
    if (!t_currentStack) {
        systemLog(QStringLiteral("GraphicsContext: pop of the current context without a push"));
        return;
    }
    if (GraphicsContext* context = t_currentStack->back())
        --context->m_currentCount;
    t_currentStack->pop_back();
    if (t_currentStack->empty()) {
        delete t_currentStack;
        t_currentStack = nullptr;
    }
}

// ---- State

GraphicsContext::State& GraphicsContext::state() { return m_states.back(); }
const GraphicsContext::State& GraphicsContext::state() const { return m_states.back(); }

void GraphicsContext::saveGState()
{
    cairo_save(m_cr);
    m_states.push_back(state());
}

void GraphicsContext::restoreGState()
{
    const std::size_t floor = m_layers.empty() ? 1 : m_layers.back().stateIndex + 1;
    if (m_states.size() <= floor) {
        warnOnce(FaultUnbalancedRestore, "restore without a matching save ignored");
        return;
    }
    cairo_restore(m_cr);
    m_states.pop_back();
}

int GraphicsContext::gStateDepth() const
{
    return int(m_states.size()) - 1;
}

AffineTransform GraphicsContext::ctm() const { return state().ctm; }

AffineTransform GraphicsContext::userToDevice() const { return state().ctm.concat(m_deviceFromBase); }

void GraphicsContext::concatCTM(const AffineTransform& transform)
{
    if (!transform.isFinite()) {
        warnOnce(FaultBadTransform, "non-finite transformation ignored");
        return;
    }
    // A singular transformation is kept: nothing is drawn until it is restored away.
    state().ctm = transform.concat(state().ctm);
}

void GraphicsContext::translateCTM(double tx, double ty) { concatCTM(AffineTransform::translation(tx, ty)); }
void GraphicsContext::scaleCTM(double sx, double sy) { concatCTM(AffineTransform::scale(sx, sy)); }
void GraphicsContext::rotateCTM(double radians) { concatCTM(AffineTransform::rotation(radians)); }
void GraphicsContext::rotateCTMByDegrees(double degrees) { rotateCTM(degrees * std::numbers::pi / 180.0); }

void GraphicsContext::setFillColor(const RGBAColor& color) { state().fill = color.clamped(); }
RGBAColor GraphicsContext::fillColor() const { return state().fill; }
void GraphicsContext::setStrokeColor(const RGBAColor& color) { state().stroke = color.clamped(); }
RGBAColor GraphicsContext::strokeColor() const { return state().stroke; }

void GraphicsContext::setAlpha(double alpha)
{
    if (std::isnan(alpha))
        return;
    state().alpha = std::clamp(alpha, 0.0, 1.0);
}

double GraphicsContext::alpha() const { return state().alpha; }
void GraphicsContext::setBlendMode(BlendMode mode) { state().blend = mode; }

void GraphicsContext::setBlendMode(int number)
{
    const std::optional<BlendMode> mode = blendModeFromNumber(number);
    if (!mode)
        warnOnce(FaultBadValue, "unknown blend mode number; normal used");
    state().blend = mode.value_or(BlendMode::Normal);
}

BlendMode GraphicsContext::blendMode() const { return state().blend; }

void GraphicsContext::setShadow(const Shadow& shadow)
{
    Shadow s = shadow;
    if (!std::isfinite(s.offset.width) || !std::isfinite(s.offset.height))
        s.offset = Size();
    s.blur = std::isfinite(s.blur) ? std::max(0.0, s.blur) : 0.0;
    s.color = s.color.clamped();
    state().shadow = s;
}

void GraphicsContext::clearShadow() { state().shadow.reset(); }
std::optional<Shadow> GraphicsContext::shadow() const { return state().shadow; }

void GraphicsContext::setLineWidth(double width)
{
    if (!std::isfinite(width) || width < 0) {
        warnOnce(FaultBadLineWidth, "negative or non-finite line width ignored");
        return;
    }
    state().strokeStyle.lineWidth = width;
}

void GraphicsContext::setLineCap(LineCap cap) { state().strokeStyle.cap = cap; }
void GraphicsContext::setLineJoin(LineJoin join) { state().strokeStyle.join = join; }

void GraphicsContext::setMiterLimit(double limit)
{
    if (std::isnan(limit))
        return;
    state().strokeStyle.miterLimit = limit;
}

void GraphicsContext::setLineDash(double phase, const std::vector<double>& lengths)
{
    StrokeStyle& s = state().strokeStyle;
    double sum = 0;
    bool valid = std::isfinite(phase);
    for (double v : lengths) {
        valid = valid && std::isfinite(v) && v >= 0;
        sum += v;
    }
    // cairo puts a context into a lasting error state for such a pattern.
    if (!lengths.empty() && (!valid || !(sum > 0) || !std::isfinite(sum))) {
        warnOnce(FaultBadDash, "invalid dash pattern; the line is drawn solid");
        s.dash.clear();
        s.dashPhase = 0;
        return;
    }
    s.dash = lengths;
    s.dashPhase = lengths.empty() ? 0 : phase;
}

const StrokeStyle& GraphicsContext::strokeStyle() const { return state().strokeStyle; }

void GraphicsContext::setFlatness(double flatness)
{
    if (!std::isfinite(flatness) || flatness < 0)
        return;
    state().flatness = flatness;
}

double GraphicsContext::flatness() const { return state().flatness; }
void GraphicsContext::setShouldAntialias(bool antialias) { state().antialias = antialias; }
bool GraphicsContext::shouldAntialias() const { return state().antialias; }
void GraphicsContext::setAllowsAntialiasing(bool allows) { m_allowsAntialiasing = allows; }
void GraphicsContext::setInterpolationQuality(InterpolationQuality quality) { state().interpolation = quality; }
InterpolationQuality GraphicsContext::interpolationQuality() const { return state().interpolation; }

// ---- Compositing

bool GraphicsContext::prepare()
{
    if (!m_cr)
        return false;
    if (!canDraw()) {
        warnOnce(FaultNoPage, "drawing outside a page ignored");
        return false;
    }
    if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS) {
        warnOnce(FaultCairoError, cairo_status_to_string(cairo_status(m_cr)));
        return false;
    }
    const AffineTransform t = userToDevice();
    if (!t.isInvertible())
        return false;   // a singular transformation draws nothing
    const cairo_matrix_t m = toCairo(t);
    cairo_set_matrix(m_cr, &m);
    const State& s = state();
    cairo_set_antialias(m_cr, (s.antialias && m_allowsAntialiasing) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_tolerance(m_cr, s.flatness > 0 ? std::max(s.flatness, 0.01) : 0.1);
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
    return true;
}

void GraphicsContext::pushGroup()
{
    // Groups are opened in device space so that their patterns are independent of the
    // user transformation; the caller's matrix is set again inside.
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    cairo_identity_matrix(m_cr);
    cairo_push_group(m_cr);
    cairo_set_matrix(m_cr, &m);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
}

cairo_pattern_t* GraphicsContext::popGroup()
{
    cairo_pattern_t* pattern = cairo_pop_group(m_cr);   // matrix: identity (device space)
    return pattern;
}

Rect GraphicsContext::deviceClipExtents() const
{
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    cairo_identity_matrix(m_cr);
    double x1, y1, x2, y2;
    cairo_clip_extents(m_cr, &x1, &y1, &x2, &y2);
    cairo_set_matrix(m_cr, &m);
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

void GraphicsContext::render(const Operation& operation)
{
    const State& s = state();
    if (s.shadow && s.shadow->color.a > 0)
        renderShadow(operation);
    renderContent(operation);
}

void GraphicsContext::renderContent(const Operation& operation)
{
    const State& s = state();
    const cairo_operator_t op = cairoOperatorForBlendMode(s.blend);
    bool plusDarker = s.blend == BlendMode::PlusDarker;
    if (plusDarker && cairo_surface_get_type(cairo_get_group_target(m_cr)) != CAIRO_SURFACE_TYPE_IMAGE) {
        // Vector targets have no plus-darker operator; multiply is the nearest.
        warnOnce(FaultPlusDarkerVector, "plus darker drawn as multiply on a vector target");
        plusDarker = false;
    }

    if (s.masks.empty() && !plusDarker) {
        cairo_save(m_cr);
        cairo_set_operator(m_cr, op);
        if (isUnboundedOperator(op) && operation.shape) {
            cairo_new_path(m_cr);
            operation.shape(m_cr);
            cairo_clip(m_cr);
        }
        operation.paint(m_cr, s.alpha);
        cairo_restore(m_cr);
        return;
    }

    // Groups take the size of the clip; limited to where the content can paint they
    // stay small for small drawings on large targets.
    cairo_save(m_cr);
    if (!operation.deviceExtents.isNull())
        clipToDeviceRect(operation.deviceExtents);
    pushGroup();
    operation.paint(m_cr, s.alpha);
    cairo_pattern_t* content = popGroup();

    if (plusDarker) {
        content = applyMasks(content, s.masks.size());
        composePlusDarker(content);
        cairo_pattern_destroy(content);
        cairo_restore(m_cr);
        return;
    }

    // All masks but the first are applied inside groups; the first one takes the
    // content to the target with the state's operator.
    content = applyMasks(content, s.masks.size() - 1);
    cairo_save(m_cr);
    cairo_set_operator(m_cr, op);
    if (isUnboundedOperator(op) && operation.shape) {
        cairo_new_path(m_cr);
        operation.shape(m_cr);
        cairo_clip(m_cr);
    }
    cairo_identity_matrix(m_cr);
    cairo_set_source(m_cr, content);
    const MaskClip& first = *s.masks.front();
    cairo_set_matrix(m_cr, &first.userToDevice);
    cairo_mask(m_cr, first.pattern);
    cairo_restore(m_cr);
    cairo_restore(m_cr);
    cairo_pattern_destroy(content);
}

void GraphicsContext::clipToDeviceRect(const Rect& deviceRect)
{
    // One pixel more on every side keeps antialiased edges whole.
    cairo_new_path(m_cr);
    addDeviceRect(m_cr, deviceRect.integral().insetBy(-1, -1));
    cairo_clip(m_cr);
}

cairo_pattern_t* GraphicsContext::applyMasks(cairo_pattern_t* content, std::size_t count)
{
    const State& s = state();
    // From the last mask back; the content is a device-space pattern throughout.
    for (std::size_t i = count; i-- > 0;) {
        const std::size_t index = s.masks.size() - count + i;
        const MaskClip& mask = *s.masks[index];
        cairo_matrix_t saved;
        cairo_get_matrix(m_cr, &saved);
        pushGroup();
        cairo_identity_matrix(m_cr);
        cairo_set_source(m_cr, content);
        cairo_set_matrix(m_cr, &mask.userToDevice);
        cairo_mask(m_cr, mask.pattern);
        cairo_pattern_destroy(content);
        content = popGroup();
        cairo_set_matrix(m_cr, &saved);
    }
    return content;
}

bool GraphicsContext::composePlusDarker(cairo_pattern_t* content)
{
    cairo_surface_t* target = cairo_get_group_target(m_cr);
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    const int targetWidth = cairo_image_surface_get_width(target);
    const int targetHeight = cairo_image_surface_get_height(target);
    // The device box the content can reach: the clip, inside the target's pixels.
    Rect box = deviceClipExtents().integral();
    box = box.intersection(Rect(-offsetX, -offsetY, targetWidth, targetHeight));
    if (box.isEmpty())
        return false;
    const int x = int(box.minX()), y = int(box.minY()), w = int(box.width()), h = int(box.height());

    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_set_device_offset(source, -x, -y);
    cairo_t* cr = cairo_create(source);
    cairo_set_source(cr, content);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(source);
    if (cairo_surface_status(source) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(source);
        return false;
    }

    cairo_surface_flush(target);
    const int tx = x + int(offsetX), ty = y + int(offsetY);
    unsigned char* destination = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    platform::composePlusDarker(cairo_image_surface_get_data(source), cairo_image_surface_get_stride(source),
                                destination + std::ptrdiff_t(ty) * stride + 4 * tx, stride, w, h);
    cairo_surface_mark_dirty_rectangle(target, tx, ty, w, h);
    cairo_surface_destroy(source);
    return true;
}

void GraphicsContext::renderShadow(const Operation& operation)
{
    const State& s = state();
    const Shadow shadow = *s.shadow;
    // The offset lives in base space; in device space only y turns round.
    const Size offsetInBase = shadow.offset;
    const Size offset = m_deviceFromBase.applyToSize(offsetInBase);
    const AffineTransform shifted = userToDevice().concat(AffineTransform::translation(offset.width, offset.height));
    const cairo_matrix_t shiftedMatrix = toCairo(shifted);
    const cairo_matrix_t userMatrix = toCairo(userToDevice());

    cairo_pattern_t* mask = nullptr;
    Rect maskExtents = Rect::null();
    if (shadow.blur <= 0) {
        // A sharp shadow stays vector: the content, moved, is the mask of the colour.
        if (!operation.deviceExtents.isNull())
            maskExtents = operation.deviceExtents.offsetBy(offset.width, offset.height);
        cairo_save(m_cr);
        if (!maskExtents.isNull())
            clipToDeviceRect(maskExtents);
        cairo_identity_matrix(m_cr);
        cairo_push_group_with_content(m_cr, CAIRO_CONTENT_ALPHA);
        cairo_set_matrix(m_cr, &shiftedMatrix);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
        operation.paint(m_cr, s.alpha);
        mask = cairo_pop_group(m_cr);
        cairo_restore(m_cr);
        cairo_set_matrix(m_cr, &userMatrix);
    } else {
        // A blurred one is rasterised: the content's alpha, moved, drawn into a mask of
        // the area that can show, then blurred.
        const double k = effectRasterScale();
        const double margin = ShadowBlur::margin(shadow.blur * k) / k;
        Rect box = deviceClipExtents();
        if (std::optional<Rect> bounds = deviceBounds())
            box = box.intersection(*bounds);
        if (!operation.deviceExtents.isNull())
            box = box.intersection(operation.deviceExtents.offsetBy(offset.width, offset.height).insetBy(-margin, -margin));
        if (box.isEmpty() || box.isNull())
            return;
        const Rect pixels = Rect(box.minX() * k, box.minY() * k, box.width() * k, box.height() * k)
                                .insetBy(-ShadowBlur::margin(shadow.blur * k), -ShadowBlur::margin(shadow.blur * k))
                                .integral();
        if (pixels.width() > 16384 || pixels.height() > 16384) {
            warnOnce(FaultLargeShadow, "shadow too large to blur; drawn without it");
            return;
        }
        const int w = int(pixels.width()), h = int(pixels.height());
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        cairo_surface_set_device_scale(surface, k, k);
        cairo_surface_set_device_offset(surface, -pixels.minX(), -pixels.minY());
        cairo_t* cr = cairo_create(surface);
        cairo_set_matrix(cr, &shiftedMatrix);
        cairo_set_antialias(cr, cairo_get_antialias(m_cr));
        cairo_set_tolerance(cr, cairo_get_tolerance(m_cr));
        operation.paint(cr, s.alpha);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            const std::uint64_t kept = ShadowBlurCache::forThisThread().blurAlpha(
                cairo_image_surface_get_data(surface), w, h, cairo_image_surface_get_stride(surface), shadow.blur * k);
            cairo_surface_mark_dirty(surface);
            // A kept mask's number stands for its pixels: a shadow cast again (the same
            // balloon on every page) is one image object in a PDF, not one per page.
            if (kept)
                nameSource(surface, "toonfold-shadow-" + QByteArray::number(qulonglong(kept)));
            mask = cairo_pattern_create_for_surface(surface);
            holdUntilPageWritten(surface);
            maskExtents = Rect(pixels.minX() / k, pixels.minY() / k, w / k, h / k);
        }
        cairo_surface_destroy(surface);
        if (!mask)
            return;
    }

    const RGBAColor color = shadow.color;
    Operation shadowOperation;
    shadowOperation.paint = [mask, color](cairo_t* cr, double) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        setSourceColor(cr, color, 1);
        cairo_mask(cr, mask);
        cairo_restore(cr);
    };
    if (!maskExtents.isNull())
        shadowOperation.shape = [maskExtents](cairo_t* cr) { addDeviceRect(cr, maskExtents); };
    shadowOperation.deviceExtents = maskExtents;
    renderContent(shadowOperation);
    cairo_pattern_destroy(mask);
}

// ---- Paths

bool GraphicsContext::prepare(const Path& path)
{
    if (path.isEmpty())
        return false;
    if (!path.isFinite()) {
        warnOnce(FaultNonFinitePath, "path with non-finite coordinates not drawn");
        return false;
    }
    return prepare();
}

void GraphicsContext::fillPath(const Path& path, FillRule rule)
{
    if (!prepare(path))
        return;
    const RGBAColor color = state().fill;
    Operation operation;
    operation.paint = [&](cairo_t* cr, double alpha) {
        cairo_new_path(cr);
        appendPath(cr, path);
        cairo_set_fill_rule(cr, cairoFillRule(rule));
        setSourceColor(cr, color, alpha);
        cairo_fill(cr);
    };
    operation.shape = [&](cairo_t* cr) {
        appendPath(cr, path);
        cairo_set_fill_rule(cr, cairoFillRule(rule));
    };
    operation.deviceExtents = userToDevice().applyToRect(path.boundingBox());
    render(operation);
}

void GraphicsContext::strokePath(const Path& path)
{
    if (!prepare(path))
        return;
    const State& s = state();
    const StrokeStyle style = s.strokeStyle;
    const RGBAColor color = s.stroke;
    Operation operation;
    operation.paint = [&](cairo_t* cr, double alpha) {
        cairo_new_path(cr);
        appendPath(cr, path);
        applyStrokeStyle(cr, style);
        setSourceColor(cr, color, alpha);
        cairo_stroke(cr);
    };
    operation.shape = [&](cairo_t* cr) {
        appendPath(cr, strokedPath(path));
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    };
    const double reach = style.lineWidth / 2 * (style.join == LineJoin::Miter ? std::max(style.miterLimit, 1.5) : 1.5);
    operation.deviceExtents = userToDevice().applyToRect(path.boundingBox().insetBy(-reach, -reach));
    render(operation);
}

void GraphicsContext::fillRect(const Rect& rect)
{
    if (usableRect(rect))
        fillPath(Path::rect(rect));
}

void GraphicsContext::strokeRect(const Rect& rect)
{
    if (!rect.isNull())
        strokePath(Path::rect(rect));
}

void GraphicsContext::clearRect(const Rect& rect)
{
    if (!usableRect(rect) || !prepare())
        return;
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

Path GraphicsContext::strokedPath(const Path& path) const
{
    // The flatness is a device distance; the stroker works in user space.
    const double scale = std::sqrt(std::fabs(userToDevice().determinant()));
    const double deviceTolerance = state().flatness > 0 ? state().flatness : 0.1;
    const double tolerance = scale > 0 && std::isfinite(scale) ? deviceTolerance / scale : deviceTolerance;
    return path.strokedOutline(state().strokeStyle, tolerance);
}

// ---- Clipping

void GraphicsContext::clipToPath(const Path& path, FillRule rule)
{
    if (!m_cr || !canDraw())
        return;
    cairo_new_path(m_cr);
    if (!path.isFinite() || !prepare()) {
        // A clip that cannot be computed shows nothing rather than everything.
        if (!path.isFinite())
            warnOnce(FaultNonFinitePath, "clip path with non-finite coordinates clips everything away");
        cairo_identity_matrix(m_cr);
        cairo_rectangle(m_cr, 0, 0, 0, 0);
        cairo_clip(m_cr);
        return;
    }
    appendPath(m_cr, path);
    cairo_set_fill_rule(m_cr, cairoFillRule(rule));
    cairo_clip(m_cr);
}

void GraphicsContext::clipToRect(const Rect& rect)
{
    if (rect.isNull()) {
        clipToPath(Path(), FillRule::NonZero);
        return;
    }
    clipToPath(Path::rect(rect));
}

void GraphicsContext::clipToMask(const Rect& rect, const QImage& mask)
{
    cairo_surface_t* surface = alphaSurfaceForMask(mask);
    if (!surface || !usableRect(rect)) {
        if (!surface)
            warnOnce(FaultBadImage, "null mask picture clips everything away");
        if (surface)
            cairo_surface_destroy(surface);
        clipToPath(Path());
        return;
    }
    clipToRect(rect);
    if (!prepare()) {
        cairo_surface_destroy(surface);
        return;
    }
    namePicture(surface, mask, "mask");
    holdUntilPageWritten(surface);
    // Padded: the rect clip ends the mask, without faded edges.
    cairo_pattern_t* pattern = picturePattern(surface, pictureMatrix(rect, mask.width(), mask.height()),
                                              cairoFilter(state().interpolation), CAIRO_EXTEND_PAD);
    cairo_surface_destroy(surface);
    state().masks.push_back(std::make_shared<const MaskClip>(pattern, toCairo(userToDevice())));
}

Rect GraphicsContext::clipBoundingBox() const
{
    const AffineTransform t = userToDevice();
    if (!m_cr || !t.isInvertible())
        return Rect::null();
    const cairo_matrix_t m = toCairo(t);
    cairo_matrix_t saved;
    cairo_get_matrix(m_cr, &saved);
    cairo_set_matrix(m_cr, &m);
    double x1, y1, x2, y2;
    cairo_clip_extents(m_cr, &x1, &y1, &x2, &y2);
    cairo_set_matrix(m_cr, &saved);
    if (x2 <= x1 || y2 <= y1)
        return Rect::null();
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

// ---- Shadings, pictures, pages, glyphs

void GraphicsContext::drawGradient(const Gradient& gradient)
{
    cairo_pattern_t* pattern = gradient.createPattern();
    if (!pattern)
        return;
    if (!prepare()) {
        cairo_pattern_destroy(pattern);
        return;
    }
    Operation operation;
    operation.paint = [pattern](cairo_t* cr, double alpha) {
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
    };
    render(operation);
    cairo_pattern_destroy(pattern);
}

void GraphicsContext::drawImage(const Rect& rect, const QImage& image)
{
    drawImage(rect, image, Rect(0, 0, image.width(), image.height()));
}

void GraphicsContext::drawImage(const Rect& rect, const QImage& image, const Rect& sourcePixels)
{
    if (!usableRect(rect))
        return;
    const Rect part = sourcePixels.integral().intersection(Rect(0, 0, image.width(), image.height()));
    if (part.isEmpty())
        return;
    cairo_surface_t* whole = surfaceForImage(image);
    if (!whole) {
        warnOnce(FaultBadImage, "picture that cannot be drawn ignored");
        return;
    }
    // A part is a sub-surface: it shares the pixels and keeps interpolation from
    // reaching outside the part. The whole picture is drawn from its own surface, which
    // is what the PDF backend recognises when the picture is drawn again.
    cairo_surface_t* surface = whole;
    QByteArray variant = QByteArrayLiteral("whole");
    if (part != Rect(0, 0, image.width(), image.height())) {
        surface = cairo_surface_create_for_rectangle(whole, part.minX(), part.minY(), part.width(), part.height());
        cairo_surface_destroy(whole);
        variant = QByteArrayLiteral("part-") + QByteArray::number(int(part.minX())) + ','
            + QByteArray::number(int(part.minY())) + ',' + QByteArray::number(int(part.width())) + ','
            + QByteArray::number(int(part.height()));
    }
    const bool drawnBefore = nameDrawnPicture(surface, image, variant);
    holdUntilPageWritten(surface);
    if (!prepare()) {
        cairo_surface_destroy(surface);
        return;
    }
    const Rect r = rect.standardized();
    const cairo_matrix_t m = pictureMatrix(r, part.width(), part.height());
    const cairo_filter_t filter = cairoFilter(state().interpolation);
    // Padding keeps interpolation from fading the picture's edges in pixels. A PDF viewer
    // draws an image exactly over its rect, so a PDF needs none, and cairo's PDF backend
    // writes a padded copy of every padded source, which cannot be shared between draws.
    const cairo_extend_t extend = drawsForPDF() ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD;
    Operation operation;
    operation.paint = [&](cairo_t* cr, double alpha) {
        cairo_pattern_t* pattern = picturePattern(surface, m, filter, extend);
        cairo_save(cr);
        if (drawnBefore) {
            cairo_push_group(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
        cairo_set_source(cr, pattern);
        cairo_new_path(cr);
        cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
        cairo_clip(cr);
        if (drawnBefore) {
            cairo_paint(cr);
            cairo_pop_group_to_source(cr);
        }
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
        cairo_pattern_destroy(pattern);
    };
    operation.shape = [&](cairo_t* cr) { cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height()); };
    operation.deviceExtents = userToDevice().applyToRect(r);
    render(operation);
    cairo_surface_destroy(surface);
}

void GraphicsContext::drawTiledImage(const Rect& tile, const QImage& image)
{
    if (!usableRect(tile))
        return;
    cairo_surface_t* surface = surfaceForImage(image);
    if (!surface) {
        warnOnce(FaultBadImage, "picture that cannot be drawn ignored");
        return;
    }
    if (!prepare()) {
        cairo_surface_destroy(surface);
        return;
    }
    namePicture(surface, image, "tile");
    holdUntilPageWritten(surface);
    const cairo_matrix_t m = pictureMatrix(tile.standardized(), image.width(), image.height());
    const cairo_filter_t filter = cairoFilter(state().interpolation);
    Operation operation;
    operation.paint = [&](cairo_t* cr, double alpha) {
        cairo_pattern_t* pattern = picturePattern(surface, m, filter, CAIRO_EXTEND_REPEAT);
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
        cairo_pattern_destroy(pattern);
    };
    render(operation);
    cairo_surface_destroy(surface);
}

void GraphicsContext::drawPDFPage(const PDFDocument& document, int pageIndex, const Rect& rect)
{
    const Size size = document.displaySize(pageIndex);
    if (!usableRect(rect) || !(size.width > 0) || !(size.height > 0) || !prepare())
        return;
    const Rect r = rect.standardized();
    // Display space (top-left origin, y down, points) into r, upright in y-up space.
    cairo_matrix_t toRect;
    cairo_matrix_init(&toRect, r.width() / size.width, 0, 0, -r.height() / size.height, r.minX(), r.maxY());
    Operation operation;
    operation.paint = [&](cairo_t* cr, double alpha) {
        cairo_save(cr);
        cairo_transform(cr, &toRect);
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_clip(cr);
        // The page sets its own operators; ours applies to the page as a whole.
        const bool grouped = alpha < 1 || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER;
        if (grouped) {
            cairo_push_group(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
        document.renderPage(pageIndex, cr);
        if (grouped) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
        cairo_restore(cr);
    };
    operation.shape = [&](cairo_t* cr) { cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height()); };
    operation.deviceExtents = userToDevice().applyToRect(r);
    render(operation);
}

void GraphicsContext::drawSurface(cairo_surface_t* source, const AffineTransform& userToPattern,
                                  const Rect& userBounds)
{
    if (!prepare())
        return;
    const cairo_matrix_t m = toCairo(userToPattern);
    const bool bounded = usableRect(userBounds);
    Operation operation;
    operation.paint = [&](cairo_t* cr, double alpha) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
        cairo_pattern_destroy(pattern);
    };
    if (bounded) {
        operation.shape = [&](cairo_t* cr) {
            cairo_rectangle(cr, userBounds.minX(), userBounds.minY(), userBounds.width(), userBounds.height());
        };
        operation.deviceExtents = userToDevice().applyToRect(userBounds);
    }
    render(operation);
}

void GraphicsContext::drawGlyphRun(const GlyphRun& run)
{
    std::shared_ptr<const GlyphRunDrawer> drawer;
    {
        std::lock_guard lock(g_glyphDrawerMutex);
        drawer = g_glyphDrawer;
    }
    if (!drawer || !*drawer) {
        warnOnce(FaultNoGlyphDrawer, "no glyph drawer installed; glyph run not drawn");
        return;
    }
    (*drawer)(*this, run);
}

void GraphicsContext::fillGlyphRun(const GlyphRun& run, const Path& outline)
{
    cairo_font_face_t* face = m_keepsTextAsText ? detail::cairoFontFaceForRawFont(run.font) : nullptr;
    if (!face) {
        fillPath(outline, FillRule::NonZero);
        return;
    }
    if (!prepare(outline))
        return;
    const std::size_t count = std::min(run.glyphs.size(), run.positions.size());
    std::vector<cairo_glyph_t> glyphs(count);
    for (std::size_t i = 0; i < count; ++i)
        glyphs[i] = {run.glyphs[i], run.positions[i].x, run.positions[i].y};
    // Glyph space is y down at the raw font's pixel size, as the outlines are.
    const double size = run.font.pixelSize();
    const RGBAColor color = state().fill;
    Operation operation;
    operation.paint = [&](cairo_t* cr, double alpha) {
        cairo_new_path(cr);
        cairo_set_font_face(cr, face);
        cairo_matrix_t fontMatrix;
        cairo_matrix_init_scale(&fontMatrix, size, size);
        cairo_set_font_matrix(cr, &fontMatrix);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        setSourceColor(cr, color, alpha);
        cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
    };
    operation.shape = [&](cairo_t* cr) {
        appendPath(cr, outline);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    };
    operation.deviceExtents = userToDevice().applyToRect(outline.boundingBox());
    render(operation);
}

bool GraphicsContext::fillGlyphRunFromMasks(const GlyphRun& run, const std::function<const Path&(std::uint32_t)>& outline)
{
    if (!m_cachesGlyphMasks || !m_surface || cairo_surface_get_type(m_surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const State& s = state();
    if ((s.shadow && s.shadow->color.a > 0) || s.blend != BlendMode::Normal)
        return false;
    const AffineTransform t = userToDevice();
    if (t.b != 0 || t.c != 0 || t.a == 0 || t.d == 0)
        return false;
    const std::size_t count = std::min(run.glyphs.size(), run.positions.size());
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(run.positions[i].x) || !std::isfinite(run.positions[i].y))
            return false;   // the outline fill reports it
    if (count == 0 || !prepare())
        return true;
    struct Placed {
        const GlyphMaskCache::Mask* mask;
        int x, y;
    };
    std::vector<Placed> placed;
    placed.reserve(count);
    GlyphMaskCache::Face& face = GlyphMaskCache::face(run.font, t.a, t.d, s.antialias && m_allowsAntialiasing,
                                                      s.flatness > 0 ? std::max(s.flatness, 0.01) : 0.1);
    int x0 = std::numeric_limits<int>::max(), y0 = std::numeric_limits<int>::max();
    int x1 = std::numeric_limits<int>::min(), y1 = std::numeric_limits<int>::min();
    for (std::size_t i = 0; i < count; ++i) {
        int px, py, qx, qy;
        GlyphMaskCache::split(t.a * run.positions[i].x + t.tx, px, qx);
        GlyphMaskCache::split(t.d * run.positions[i].y + t.ty, py, qy);
        const GlyphMaskCache::Mask& mask = GlyphMaskCache::mask(face, run.glyphs[i], qx, qy, outline);
        if (mask.width == 0)
            continue;
        const Placed p{&mask, px + mask.left, py + mask.top};
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x + mask.width);
        y1 = std::max(y1, p.y + mask.height);
        placed.push_back(p);
    }
    if (placed.empty())
        return true;
    if (x1 - x0 > 16384 || y1 - y0 > 16384)
        return false;
    // The run's coverage added up in one mask, as one fill of all its outlines adds up
    // the glyphs that share a pixel; the colour goes through it once.
    cairo_surface_t* coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, x1 - x0, y1 - y0);
    if (cairo_surface_status(coverage) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(coverage);
        return false;
    }
    unsigned char* data = cairo_image_surface_get_data(coverage);
    const int stride = cairo_image_surface_get_stride(coverage);
    for (const Placed& p : placed) {
        const GlyphMaskCache::Mask& mask = *p.mask;
        for (int row = 0; row < mask.height; ++row) {
            unsigned char* to = data + std::ptrdiff_t(p.y - y0 + row) * stride + (p.x - x0);
            const std::uint8_t* from = mask.coverage.data() + std::size_t(row) * std::size_t(mask.width);
            for (int k = 0; k < mask.width; ++k)
                to[k] = std::uint8_t(std::min(255, int(to[k]) + int(from[k])));
        }
    }
    cairo_surface_mark_dirty(coverage);
    const RGBAColor color = s.fill;
    const Rect extents(x0, y0, x1 - x0, y1 - y0);
    Operation operation;
    operation.paint = [&](cairo_t* cr, double alpha) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        setSourceColor(cr, color, alpha);
        cairo_mask_surface(cr, coverage, x0, y0);
        cairo_restore(cr);
    };
    operation.shape = [&](cairo_t* cr) { addDeviceRect(cr, extents); };
    operation.deviceExtents = extents;
    render(operation);
    cairo_surface_destroy(coverage);
    return true;
}

void GraphicsContext::setGlyphRunDrawer(GlyphRunDrawer drawer)
{
    auto shared = drawer ? std::make_shared<const GlyphRunDrawer>(std::move(drawer)) : nullptr;
    std::lock_guard lock(g_glyphDrawerMutex);
    g_glyphDrawer = std::move(shared);
}

// ---- Transparency layers

void GraphicsContext::beginTransparencyLayer() { beginLayer(nullptr); }
void GraphicsContext::beginTransparencyLayer(const Rect& bounds) { beginLayer(&bounds); }

void GraphicsContext::beginLayer(const Rect* bounds)
{
    saveGState();
    if (bounds)
        clipToRect(*bounds);
    Layer layer{m_states.size() - 1, Rect::null()};
    const AffineTransform t = userToDevice();
    if (t.isInvertible()) {
        const cairo_matrix_t m = toCairo(t);
        cairo_set_matrix(m_cr, &m);
    }
    layer.deviceExtents = deviceClipExtents();
    pushGroup();
    m_layers.push_back(layer);
    State& s = state();
    s.alpha = 1;
    s.blend = BlendMode::Normal;
    s.shadow.reset();
    s.masks.clear();   // the layer as a whole goes through them when it ends
}

void GraphicsContext::endTransparencyLayer()
{
    if (m_layers.empty()) {
        warnOnce(FaultUnbalancedLayer, "end of a transparency layer that was not begun ignored");
        return;
    }
    const Layer layer = m_layers.back();
    // Saves left open inside the layer end with it.
    while (m_states.size() > layer.stateIndex + 1) {
        cairo_restore(m_cr);
        m_states.pop_back();
    }
    cairo_pattern_t* content = popGroup();
    m_layers.pop_back();
    cairo_restore(m_cr);   // the save of the layer's beginning
    m_states.pop_back();

    if (prepare()) {
        const Rect extents = layer.deviceExtents;
        // The group's pattern is in device space; tied to user space it follows cr's
        // matrix, which a shadow moves.
        const cairo_matrix_t userToDeviceMatrix = toCairo(userToDevice());
        cairo_pattern_set_matrix(content, &userToDeviceMatrix);
        Operation operation;
        operation.paint = [content](cairo_t* cr, double alpha) {
            cairo_set_source(cr, content);
            cairo_paint_with_alpha(cr, alpha);
        };
        if (!extents.isEmpty()) {
            operation.shape = [extents](cairo_t* cr) { addDeviceRect(cr, extents); };
            operation.deviceExtents = extents;
        }
        render(operation);
    }
    cairo_pattern_destroy(content);
}

}  // namespace platform
