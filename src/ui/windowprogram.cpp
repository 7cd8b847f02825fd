#include "windowprogram.h"

#include <QApplication>

namespace brovanta {

int RunWindowProgram(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}

}  // namespace brovanta
