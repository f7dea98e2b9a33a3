// Without X there is no X error handler to keep (see xErrors_x11.cpp).
#include "glContext.h"

namespace ofgl {

void keepXErrorHandler() {}
void writeXErrorCounts() {}

}  // namespace ofgl
