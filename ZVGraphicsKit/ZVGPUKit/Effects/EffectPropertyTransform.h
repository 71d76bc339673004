#pragma once

// The matrices a shader effect sends: model-view and projection (identity when new), and
// the normal matrix derived from the model-view.

#include <QGenericMatrix>
#include <QMatrix4x4>

namespace zvgpu {

struct EffectPropertyTransform {
    QMatrix4x4 modelviewMatrix;
    QMatrix4x4 projectionMatrix;

    // The inverse transpose of the model-view's upper-left 3 × 3 (identity when that
    // cannot be inverted).
    QMatrix3x3 normalMatrix() const { return modelviewMatrix.normalMatrix(); }
};

}  // namespace zvgpu
