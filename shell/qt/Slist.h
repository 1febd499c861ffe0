#pragma once

#include <QWidget>

namespace grablet {

// The list window `slist`: built at start-up with its panel, scroll box and button, and never
// shown.
class Slist : public QWidget {
    Q_OBJECT
public:
    Slist();
};

}  // namespace grablet
