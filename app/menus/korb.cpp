#include "app/household.h"

namespace velmora::app {

// The main procedure: colours, the opening of the files, the main menu.
void Household::korb() { e_.rt.do_return(false, -1); }

}  // namespace velmora::app
