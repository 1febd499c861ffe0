#include "core/ChoosePrintBindingHelp.h"

#include "core/ListsDesktop.h"

namespace grablet {

PrintBindingHelp ChoosePrintBindingHelp(const char* currentDesktop, bool swayBindingsHeard) {
    if (swayBindingsHeard) return PrintBindingHelp::SwayNop;
    if (ListsDesktop(currentDesktop, "sway")) return PrintBindingHelp::SwayExec;
    // labwc calls itself "labwc:wlroots".
    if (ListsDesktop(currentDesktop, "labwc")) return PrintBindingHelp::Labwc;
    if (ListsDesktop(currentDesktop, "Wayfire")) return PrintBindingHelp::Wayfire;
    return PrintBindingHelp::AnyDesktop;
}

}  // namespace grablet
