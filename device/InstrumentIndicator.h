#pragma once
// The status bar's instrument indicator: whether the instrument of
// VELKOR_DEVICE is plugged in, followed live without sending it anything.
// USB: libusb hot-plug events (or the device list once a second where the
// system has none). The simulator: its socket, looked at when its folder
// changes and once a second, and asked with a bare connection now and then.

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "link/DeviceChoice.h"

class QFileSystemWatcher;

namespace velkor {

class TUsbPresence;

class TInstrumentIndicator : public QObject {
    Q_OBJECT

  public:
    // How often the simulator's socket is looked at, and how often a socket
    // that is there is asked again whether it still takes connections.
    static constexpr int CheckMs = 1000;
    static constexpr int ReaskMs = 5000;

    // Watches the instrument VELKOR_DEVICE names.
    explicit TInstrumentIndicator(QObject* parent = nullptr);
    TInstrumentIndicator(const TDeviceChoice& choice, QObject* parent = nullptr);
    ~TInstrumentIndicator() override;

    bool Present() const { return present_; }
    // One line for the indicator's tooltip and the device commands' reason
    // when they are not offered (translated).
    QString StatusText() const;

  signals:
    void PresenceChanged(bool present);

  private:
    struct TSocketFile {
        quint64 Device = 0, Inode = 0;
        qint64 ChangedNs = 0;
        bool operator==(const TSocketFile&) const = default;
    };

    TDeviceChoice choice_;
    bool present_ = false;
    bool usbUnavailable_ = false;
    std::unique_ptr<TUsbPresence> usb_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer timer_;
    std::optional<TSocketFile> asked_;  // the socket file last asked
    qint64 askedAtMs_ = 0;

    void WatchUsb();
    void WatchSimulator();
    void CheckSimulator();
    void Set(bool present);
};

}  // namespace velkor
