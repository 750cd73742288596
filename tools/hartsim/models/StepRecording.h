#pragma once
// A recorded step response as the positioners hand it out through their diagnostic reads: the
// raw value at the step's start and end, the recording time (s), the sample count, then the
// samples: the first nine still at the start (the programs draw the commanded step there), then
// a first-order response towards the end.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::hartsim {

struct StepShape {
    double first = 0.0;  // raw value before the step
    double last = 0.0;   // raw value the response settles at
    unsigned seconds = 0;
    std::size_t samples = 0;
    double lagSeconds = 0.5;  // first-order time constant
};

std::vector<std::uint16_t> RecordStep(const StepShape& step);

}  // namespace kv::hartsim
