#pragma once

// A path's elements appended to cairo's current path, as they stand (no transform).

#include <Platform/Graphics/Path.h>

#include <cairo.h>

namespace platform::detail {

inline void appendPath(cairo_t* cr, const Path& path)
{
    for (const Path::Element& e : path.elements()) {
        switch (e.type) {
        case Path::ElementType::MoveTo: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
        case Path::ElementType::LineTo: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
        case Path::ElementType::CurveTo:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                           e.points[2].y);
            break;
        case Path::ElementType::Close: cairo_close_path(cr); break;
        }
    }
}

}  // namespace platform::detail
