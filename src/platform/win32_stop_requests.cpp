// Windows backend of the stop requests in platform.h: none are watched yet
// (a console's close or logoff events would come here), so nothing asks the
// program to stop.
#include "platform/platform.h"

void watchStopRequests() {}

std::string stopRequest() { return {}; }
