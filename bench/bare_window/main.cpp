// The yardstick of the start-up measurement: a bare Qt program that shows one QMainWindow with
// one line of text and, once it is painted, says so on its standard output with its peak memory,
// and quits. The line is the least of the work every first screen of the app does: a window that
// draws no text never starts the font system, which any program's first text pays for. With
// PONTUM_BARE_WINDOW_BLANK set it shows the window without the line: printed for reference, and
// the yardstick of the peak memory.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

namespace {

// The process's own peak resident memory in KiB (VmHWM), for the start-up measurement.
long ownPeakKiB()
{
    long peak = 0;
    if (std::FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld", &peak) == 1)
                break;
        std::fclose(status);
    }
    return peak;
}

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [] {
                std::printf("first-screen %ld\n", ownPeakKiB());
                std::fflush(stdout);
                QApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1280, 800);
    if (!qEnvironmentVariableIsSet("PONTUM_BARE_WINDOW_BLANK"))
        window.setCentralWidget(new QLabel(QStringLiteral("Applications")));
    FirstPaint probe;
    window.installEventFilter(&probe);
    window.show();
    return QApplication::exec();
}
