// Cost of showing values: rebuilding the project tree formats every flow and
// pressure of a full project (1500 branches, 3 flows, 2 pressures, 2
// presettings). Goal: all of them in under 30 ms; parsing one typed value
// under 10 us.

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <cstdio>

#include "bench/BenchSupport.h"
#include "units/Units.h"

using namespace velkor;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German));
    constexpr int branches = 1500;
    qsizetype sink = 0;

    double format = 1e9;
    for (int round = 0; round < 10; ++round) {
        format = std::min(format, bench::SecondsOf([&] {
                              for (int i = 0; i < branches; ++i) {
                                  const double v = 1234.5678 + i * 37.25;
                                  for (int k = 0; k < 3; ++k) sink += FormatFlow(v * k, 4).size();
                                  for (int k = 0; k < 2; ++k)
                                      sink += FormatPressure(v * (k + 1), 2).size();
                                  for (int k = 0; k < 2; ++k)
                                      sink += FormatPresetting(i * 0.01 + k).size();
                              }
                          }));
    }
    bench::Result("format the 10,500 values of a full project", format * 1e3, "ms", "<", 30);

    constexpr int parses = 10000;
    double parse = 1e9;
    for (int round = 0; round < 10; ++round) {
        parse = std::min(parse, bench::SecondsOf([&] {
                             for (int i = 0; i < parses; ++i)
                                 sink += static_cast<qsizetype>(ParseFlow(u"12.5"_qs, 1));
                         }));
    }
    bench::Result("parse one typed value (exchanged separator)", parse / parses * 1e6, "us", "<",
                  10);
    return sink == 42 ? 1 : 0;
}
