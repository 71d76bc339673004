/*
 * Gives the presenter interface its virtual destructor, defined out of line.
 */
#include <Platform/Core/Documents/DocumentErrorPresenter.h>

namespace platform {

DocumentErrorPresenter::~DocumentErrorPresenter() = default;

}  // namespace platform
