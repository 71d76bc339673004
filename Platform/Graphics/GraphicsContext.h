#pragma once

// The drawing context: a cairo context with the platform's imaging model on top.
//
// Coordinates. User space is what drawing calls take. The base space is the target's
// device space with y up and its origin at the bottom-left corner (pixels for a bitmap,
// points for a PDF page or a recording); `ctm()` maps user space to it. A new context
// starts with user space in points, y up, unless it was made flipped (y down, origin at
// the top-left). Shadow offsets and blur radii are in base space.
//
// State. `saveGState`/`restoreGState` save and restore everything set below: the
// transformation, the clip (paths and masks), alpha, blend mode, shadow, colours,
// stroke parameters, flatness, antialiasing and interpolation quality.
//
// Compositing. Every drawing operation is composited as the platform does: its shadow
// first, then the drawing itself, each with the state's alpha and blend mode, through
// the clip. Only what the drawing covers changes, for every blend mode.
//
// A context is used by one thread at a time; contexts on different threads draw
// independently. Each thread has its own stack of current contexts.

#include <Platform/Core/Geometry.h>
#include <Platform/Graphics/AffineTransform.h>
#include <Platform/Graphics/BlendMode.h>
#include <Platform/Graphics/GlyphRun.h>
#include <Platform/Graphics/Gradient.h>
#include <Platform/Graphics/Path.h>
#include <Platform/Graphics/RGBAColor.h>
#include <Platform/Graphics/Shadow.h>
#include <Platform/Graphics/StrokeStyle.h>

#include <QByteArray>
#include <QHash>
#include <QImage>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace platform {

class PDFDocument;
class RecordingContext;

// The platform's interpolation qualities, by their numbers.
enum class InterpolationQuality : int { Default = 0, None = 1, Low = 2, High = 3, Medium = 4 };

class GraphicsContext {
public:
    virtual ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // ---- The calling thread's stack of current contexts
    static GraphicsContext* current();                 // null when the stack is empty
    static void pushCurrent(GraphicsContext* context); // null is allowed: "no context"
    static void popCurrent();                          // ignored on an empty stack
    // Pushes a context for the lifetime of the scope.
    class CurrentScope {
    public:
        explicit CurrentScope(GraphicsContext* context) { pushCurrent(context); }
        ~CurrentScope() { popCurrent(); }
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;
    };

    // ---- The target
    // The platform marks contexts as flipped; made-flipped contexts start so. The mark
    // alone changes no transformation.
    bool isFlipped() const { return m_flipped; }
    void setFlipped(bool flipped) { m_flipped = flipped; }
    virtual bool isDrawingToScreen() const = 0;

    // ---- Graphics state
    void saveGState();
    void restoreGState();        // a restore without a matching save is ignored
    int gStateDepth() const;     // saves (and open layers) not yet restored

    // ---- Transformation
    AffineTransform ctm() const;
    void concatCTM(const AffineTransform& transform);
    void translateCTM(double tx, double ty);
    void scaleCTM(double sx, double sy);
    void rotateCTM(double radians);
    void rotateCTMByDegrees(double degrees);   // counter-clockwise in y-up space

    // ---- Attributes of the state
    void setFillColor(const RGBAColor& color);
    RGBAColor fillColor() const;
    void setStrokeColor(const RGBAColor& color);
    RGBAColor strokeColor() const;
    void setAlpha(double alpha);                 // limited to 0..1
    double alpha() const;
    void setBlendMode(BlendMode mode);
    void setBlendMode(int number);               // numbers outside 0 to 27 give normal
    BlendMode blendMode() const;
    void setShadow(const Shadow& shadow);
    void clearShadow();
    std::optional<Shadow> shadow() const;
    void setLineWidth(double width);             // negative or non-finite widths are ignored
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(double limit);
    // Lengths in user space; a pattern with a negative or non-finite length, or only
    // zeros, gives a solid line.
    void setLineDash(double phase, const std::vector<double>& lengths);
    const StrokeStyle& strokeStyle() const;
    void setFlatness(double flatness);           // greatest distance of a flattened curve, in device units
    double flatness() const;
    void setShouldAntialias(bool antialias);     // part of the state
    bool shouldAntialias() const;
    void setAllowsAntialiasing(bool allows);     // of the context, not of the state
    bool allowsAntialiasing() const { return m_allowsAntialiasing; }
    void setInterpolationQuality(InterpolationQuality quality);
    InterpolationQuality interpolationQuality() const;

    // ---- Paths
    void fillPath(const Path& path, FillRule rule = FillRule::NonZero);
    void strokePath(const Path& path);
    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    void clearRect(const Rect& rect);            // to transparent, whatever alpha and blend mode say
    // The outline stroking `path` with the state's stroke parameters covers (see
    // Path::strokedOutline), flattened within the state's flatness.
    Path strokedPath(const Path& path) const;

    // ---- Clipping (each narrows the clip until the state is restored)
    void clipToPath(const Path& path, FillRule rule = FillRule::NonZero);
    void clipToRect(const Rect& rect);
    // The mask picture is laid into `rect` like drawImage lays a picture; nothing
    // outside `rect` shows. Pictures with alpha clip by their alpha; greyscale pictures
    // without alpha by their grey level (white shows, black hides).
    void clipToMask(const Rect& rect, const QImage& mask);
    Rect clipBoundingBox() const;                // user space; null when nothing can show

    // ---- Shadings, pictures, pages, glyphs
    void drawGradient(const Gradient& gradient); // over the whole clip
    // The picture fills `rect` upright in y-up user space (its first row at maxY), so
    // in a flipped context it shows upside down, as on the platform. Pictures in
    // ARGB32 premultiplied or RGB32 are drawn from their own memory without a copy.
    void drawImage(const Rect& rect, const QImage& image);
    // Only the part `sourcePixels` (pixel coordinates, origin at the first row) of it.
    void drawImage(const Rect& rect, const QImage& image, const Rect& sourcePixels);
    // Fills the clip with copies of the picture, one per `tile` (laid out from tile's
    // origin), drawn through one pattern.
    void drawTiledImage(const Rect& tile, const QImage& image);
    // The page as displayed (crop box, rotation applied) stretched to fill `rect`,
    // upright in y-up user space, as vectors.
    void drawPDFPage(const PDFDocument& document, int pageIndex, const Rect& rect);
    // Hands the run to the drawer the text system installed; without one nothing is drawn.
    void drawGlyphRun(const GlyphRun& run);
    static void setGlyphRunDrawer(GlyphRunDrawer drawer);
    // Fills the run's glyphs, whose outlines in user space `outline` is: as text in the
    // run's font where the context keeps text as text and the font's installed file is
    // found (so the target embeds the font and text stays searchable), else as the
    // outline. The outline also gives the area shadows and blend modes see.
    void fillGlyphRun(const GlyphRun& run, const Path& outline);
    // PDF contexts keep text as text; other targets fill outlines unless told otherwise.
    bool keepsTextAsText() const { return m_keepsTextAsText; }
    void setKeepsTextAsText(bool keeps) { m_keepsTextAsText = keeps; }
    // A bitmap context told so draws glyphs from coverage masks kept per font, glyph,
    // device scale and quarter-pixel position (GlyphMaskCache) instead of filling their
    // outlines each time: the same shapes, placed within an eighth of a pixel. Other
    // targets ignore it (a PDF stays vector).
    bool cachesGlyphMasks() const { return m_cachesGlyphMasks; }
    void setCachesGlyphMasks(bool caches) { m_cachesGlyphMasks = caches; }
    // Fills the run's glyphs from masks of the outlines `outline` gives (glyph space),
    // with the context's fill, alpha and clip; false, drawing nothing, where masks do not
    // apply (the option off, a target other than a bitmap, a rotated or skewed
    // transformation, a shadow or a blend mode): then fill the outlines.
    bool fillGlyphRunFromMasks(const GlyphRun& run, const std::function<const Path&(std::uint32_t)>& outline);

    // ---- Transparency layers
    // Everything drawn until the matching end is composited as one picture, with the
    // alpha, blend mode, shadow and clip of the state at the beginning. Inside, alpha
    // is 1, the blend mode normal and there is no shadow. Begin saves the state and end
    // restores it.
    void beginTransparencyLayer();
    void beginTransparencyLayer(const Rect& bounds);   // nothing outside bounds shows
    void endTransparencyLayer();                       // ignored without a layer

protected:
    // `deviceFromBase` maps base space to cairo's device space (y down).
    GraphicsContext(cairo_surface_t* surface, const AffineTransform& initialCTM, const AffineTransform& deviceFromBase,
                    bool flipped);

    // Drawing is possible at all (a PDF context draws only inside a page).
    virtual bool canDraw() const { return true; }
    // The device area of the target, when it has one.
    virtual std::optional<Rect> deviceBounds() const = 0;
    // Pixels per device unit for effects that must be rasterised (blurred shadows).
    virtual double effectRasterScale() const { return 1; }
    // Pictures are drawn as for a PDF document: named for sharing, not padded.
    virtual bool drawsForPDF() const;

    cairo_surface_t* surface() const { return m_surface; }
    // Starts again with one fresh state (a new page).
    void resetState(const AffineTransform& initialCTM, const AffineTransform& deviceFromBase);
    // Ends open transparency layers (compositing them) and restores open saves.
    void unwindState();
    // Releases the cairo context and surface; targets whose memory dies with them call
    // it in their destructor.
    void releaseCairo();
    // Lets go of the sources held until the page was written (see holdUntilPageWritten).
    void releaseHeldSources();
    void warnOnce(unsigned fault, const char* message) const;

    // Draws a surface as a picture whose pattern space is reached from user space by
    // `userToPattern`; `userBounds` limits it (null: unbounded).
    void drawSurface(cairo_surface_t* source, const AffineTransform& userToPattern, const Rect& userBounds);

private:
    friend class RecordingContext;
    struct State;
    struct MaskClip;
    struct Layer;
    struct Operation;

    State& state();
    const State& state() const;
    AffineTransform userToDevice() const;
    bool prepare();
    bool prepare(const Path& path);   // also refuses empty and non-finite paths
    void render(const Operation& operation);
    void renderShadow(const Operation& operation);
    void renderContent(const Operation& operation);
    cairo_pattern_t* applyMasks(cairo_pattern_t* content, std::size_t count);
    bool composePlusDarker(cairo_pattern_t* content);
    void pushGroup();
    cairo_pattern_t* popGroup();
    Rect deviceClipExtents() const;
    void clipToDeviceRect(const Rect& deviceRect);
    void beginLayer(const Rect* bounds);
    void namePicture(cairo_surface_t* surface, const QImage& picture, const QByteArray& variant);
    // Names a picture that drawImage draws (PDF only), one name for all its draws;
    // answers whether it was drawn on this page before.
    bool nameDrawnPicture(cairo_surface_t* surface, const QImage& picture, const QByteArray& variant);
    // Names a source's pixels for cairo's PDF backend (PDF only); equal names, equal pixels.
    void nameSource(cairo_surface_t* surface, QByteArray name);
    void holdUntilPageWritten(cairo_surface_t* surface);

    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    AffineTransform m_deviceFromBase;
    std::vector<State> m_states;
    std::vector<Layer> m_layers;
    bool m_flipped = false;
    bool m_allowsAntialiasing = true;
    bool m_keepsTextAsText = false;
    bool m_cachesGlyphMasks = false;
    mutable unsigned m_warned = 0;
    std::atomic<int> m_currentCount{0};
    // How often each picture name was drawn on this page (PDF only): see namePicture.
    QHash<QByteArray, int> m_pictureUsesOnPage;
    // Picture and mask surfaces drawn on this page (PDF only): see holdUntilPageWritten.
    std::vector<cairo_surface_t*> m_heldUntilPageWritten;
};

}  // namespace platform
