/*
 * Compares two parameter maps over the known parameter IDs only, so extra keys never make maps
 * differ while a missing known ID always does.
 */
#include "ParameterMap.h"

#include "PresetManager.h"

namespace korvalin
{
bool parameterMapsEqual (const ParameterMap& a, const ParameterMap& b)
{
    for (const auto& id : PresetManager::knownParameterIds())
    {
        const auto inA = a.find (id);
        const auto inB = b.find (id);

        if (inA == a.end() || inB == b.end())
            return false;

        const auto& valueA = inA->second;
        const auto& valueB = inB->second;

        // When either side is a switch, both compare as bools, so true matches 1.0.
        if (valueA.isBool() || valueB.isBool())
        {
            if (static_cast<bool> (valueA) != static_cast<bool> (valueB))
                return false;

            continue;
        }

        // Absolute tolerance: 0.5 and 0.50005 count as equal.
        if (std::abs (static_cast<double> (valueA) - static_cast<double> (valueB)) > 0.0001)
            return false;
    }

    return true;
}
} // namespace korvalin
