#include "core/PrintNotBoundNotice.h"

namespace grablet {

bool PrintNotBoundNotice(const PrintSources& sources) {
    return sources.first && !sources.portalBound && !sources.compositorBindings &&
           !sources.noShortcutsPortal;
}

}  // namespace grablet
