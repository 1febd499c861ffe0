#pragma once

#include <QWidget>

namespace grablet {

// The list window (object name `slist`): built at start-up with its panel, scroll box and
// button, and never shown. It is kept because the program has always created it: window
// automation that enumerates the program's top-level windows finds it.
class ListWindow : public QWidget {
    Q_OBJECT
public:
    ListWindow();
};

}  // namespace grablet
