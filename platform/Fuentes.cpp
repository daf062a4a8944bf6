#include "Fuentes.h"

#include <QFont>
#include <QStringList>

namespace lumetra {

void SustituyeFuentesArial() {
    // Set explicitly rather than left to the system's font configuration, which may bind the
    // names to another family or to none.
    QFont::insertSubstitutions(QStringLiteral("Arial"), QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    QFont::insertSubstitutions(QStringLiteral("Arial Narrow"), QStringList{QStringLiteral("Liberation Sans Narrow")});
}

}  // namespace lumetra
