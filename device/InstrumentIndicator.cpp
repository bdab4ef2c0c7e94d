#include "device/InstrumentIndicator.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include "lang/Lang.h"
#include "link/SimSocketProbe.h"
#include "link/UsbPresence.h"

namespace velkor {

TInstrumentIndicator::TInstrumentIndicator(QObject* parent)
    : TInstrumentIndicator(DeviceChoiceFromEnvironment(), parent) {}

TInstrumentIndicator::TInstrumentIndicator(const TDeviceChoice& choice, QObject* parent)
    : QObject(parent), choice_(choice) {
    if (choice_.Link == TDeviceChoice::Kind::Usb) WatchUsb();
    if (choice_.Link == TDeviceChoice::Kind::Simulator) WatchSimulator();
}

// The watcher's thread is stopped before the object goes, so that no change
// arrives for an object that is gone.
TInstrumentIndicator::~TInstrumentIndicator() { usb_.reset(); }

QString TInstrumentIndicator::StatusText() const {
    switch (choice_.Link) {
        case TDeviceChoice::Kind::Usb:
            if (usbUnavailable_) return Translate("USB cannot be used on this computer");
            return Translate(present_ ? "The instrument is plugged in"
                                      : "No instrument is plugged in");
        case TDeviceChoice::Kind::Simulator: {
            const QString path = QString::fromStdString(choice_.SocketPath);
            return TranslateFormat(
                present_ ? "The simulator at %s is running" : "No simulator is running at %s",
                path);
        }
        case TDeviceChoice::Kind::Unknown:
            break;
    }
    return Translate("VELKOR_DEVICE names no instrument link (usb or sim:PATH)");
}

void TInstrumentIndicator::Set(bool present) {
    if (present == present_) return;
    present_ = present;
    emit PresenceChanged(present);
}

void TInstrumentIndicator::WatchUsb() {
    usb_ = TUsbPresence::Start([this](bool present) {
        QMetaObject::invokeMethod(
            this, [this, present] { Set(present); }, Qt::QueuedConnection);
    });
    usbUnavailable_ = !usb_;
    present_ = usb_ && usb_->Present();
}

void TInstrumentIndicator::WatchSimulator() {
    watcher_ = new QFileSystemWatcher(this);
    const QString folder = QFileInfo(QString::fromStdString(choice_.SocketPath)).absolutePath();
    watcher_->addPath(folder);  // a folder that is not there yet is seen by the timer
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this,
            &TInstrumentIndicator::CheckSimulator);
    connect(&timer_, &QTimer::timeout, this, &TInstrumentIndicator::CheckSimulator);
    timer_.start(CheckMs);
    CheckSimulator();
}

// Looking at the file costs the simulator nothing; a connection shows in its
// log, so a socket that stays the same file is asked only every ReaskMs (a
// simulator killed without removing its socket is seen then).
void TInstrumentIndicator::CheckSimulator() {
    struct stat st {};
    if (::stat(choice_.SocketPath.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
        asked_.reset();
        Set(false);
        return;
    }
    const TSocketFile file{quint64(st.st_dev), quint64(st.st_ino),
                           qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (asked_ == file && present_ && now - askedAtMs_ < ReaskMs) return;
    asked_ = file;
    askedAtMs_ = now;
    Set(ProbeSimSocket(choice_.SocketPath) == SimSocketState::Listening);
}

}  // namespace velkor
