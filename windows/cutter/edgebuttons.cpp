/*
 * Builds an edge button's tooltip from its table entry: the edge's name, the step without its
 * sign, and the direction word that the sign selects.
 */
#include "windows/cutter/edgebuttons.h"

#include "windows/common/pointstext.h"

#include <cstdlib>

QString EdgeButtonToolTip(const EdgeButton& button) {
    struct Words {
        const char* Edge;
        const char* Inwards;
        const char* Outwards;
    };
    static constexpr Words kWords[] = {
        {"Левый край", "правее", "левее"},
        {"Верхний край", "ниже", "выше"},
        {"Правый край", "левее", "правее"},
        {"Нижний край", "выше", "ниже"},
    };
    // The rows above must stay in the order of Edge, whose value is the index: Left with step -10
    // takes the first row and its «правее».
    const Words& words = kWords[int(button.Moves)];
    return QString::fromUtf8(words.Edge) + QStringLiteral(": ") + PointsText(std::abs(button.Step)) +
           QLatin1Char(' ') + QString::fromUtf8(button.Step < 0 ? words.Inwards : words.Outwards);
}
