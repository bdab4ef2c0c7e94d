#pragma once
// The program's logo on the dark panel under the tree: drawn, not loaded, so
// it scales and needs no picture file.

#include <QWidget>

namespace velkor {

class TLogo : public QWidget {
    Q_OBJECT
  public:
    explicit TLogo(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {260, 54}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace velkor
