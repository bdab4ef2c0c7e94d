#pragma once
// Keeps a top-level window on the screen and its geometry from one run to the
// next. At a large display scale a window's first size may be larger than the
// screen, and a geometry saved on another screen may lie outside this one:
// every show places the window inside the available screen area.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;

namespace velkor {

// The wanted rectangle shrunk to fit the available one and moved inside it.
QRect FitInside(QRect wanted, const QRect& available);

// "x,y,width,height", with ",maximized" for a maximized window; the normal
// geometry of a maximized window. Empty for an unreadable text.
QString GeometryText(const QRect& geometry, bool maximized);
bool ReadGeometryText(const QString& text, QRect& geometry, bool& maximized);

// Placed at every show: the saved geometry while there is one, otherwise the
// window's own size centred over its parent window (or the screen); then
// fitted to the available area of the screen it lands on. The geometry at
// each hide becomes the saved one.
class TWindowPlace : public QObject {
    Q_OBJECT
  public:
    explicit TWindowPlace(QWidget* window);

    void SetSaved(const QString& text) { saved_ = text; }
    // The geometry to keep in the settings: the window's own while it is
    // shown, else the one saved last.
    QString Saved() const;

    // Places the window now (also done at each show).
    void Place();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> window_;
    QString Current() const;
    QString saved_;
};

// The window a dialog belongs to: the modal window the user works in (the
// records window, the print preview) when one is open, else the fallback.
QWidget* DialogOwner(QWidget* fallback);

// The window's placement, made on first use: a window makes it when it is
// built, and the program hands it the saved geometry and takes it back.
TWindowPlace& WindowPlace(QWidget& window);

}  // namespace velkor
