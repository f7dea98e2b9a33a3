// Without X there is no lost X server to report (see xIOErrors_x11.cpp): the
// event is never notified.
#include "ofAppRunner.h"

ofEvent<void>& ofDisplayLostEvent() {
    static auto* lost = new ofEvent<void>();
    return *lost;
}
