#pragma once
// Announces the program-wide changes every window must follow: the display
// units and the interface language. Created by the entry point; the window
// that makes a change emits it, every window listens.

#include <QObject>

namespace velkor {

class TProgramEvents : public QObject {
    Q_OBJECT
  signals:
    void UnitsChanged();
    void LanguageChanged();
};

}  // namespace velkor
