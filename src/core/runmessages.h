#pragma once

#include <QCoreApplication>

namespace brovanta {

// The texts a run shows the user, in the program's language: Russian as written in the
// sources, English from the program's catalogue. The windows and the command line show
// them as they come.
class RunMessages {
    Q_DECLARE_TR_FUNCTIONS(brovanta::RunMessages)
};

}  // namespace brovanta
