/*
 * Runs a device session against an emulator in the same process, with a host that records what the
 * session reports instead of showing it or waiting.
 */
#pragma once
// A device session over an in-process emulated instrument, recording the
// status texts it shows.

#include <QStringList>
#include <memory>

#include "device/DeviceSession.h"
#include "device/DeviceText.h"
#include "sim/Emulator.h"
#include "sim/EmulatorDriver.h"

namespace velkor::test {

class RecordingStatus : public TOperationHost {
  public:
    QStringList Texts;
    QList<StatusKind> Kinds;
    int EventRounds = 0;
    int PausedMs = 0;
    std::function<void()> OnEvents;

    void ShowStatus(const QString& text, StatusKind kind) override {
        Texts << text;
        Kinds << kind;
    }
    void ProcessEvents() override {
        ++EventRounds;
        if (OnEvents) OnEvents();
    }
    // Adds up the requested time without sleeping, so tests can check waits without spending them.
    void Pause(int ms) override { PausedMs += ms; }
    QString Last() const { return Texts.isEmpty() ? QString() : Texts.back(); }
};

struct EmulatedDevice {
    sim::TEmulator Emulator;
    RecordingStatus Status;
    TDeviceTextCodec Codec;
    // Declared last because it uses Status and Emulator; members are destroyed in reverse order,
    // so both outlive the session.
    TDeviceSession Session{
        Status, {}, [this] { return std::make_unique<sim::TEmulatorDriver>(Emulator); }};
};

}  // namespace velkor::test
