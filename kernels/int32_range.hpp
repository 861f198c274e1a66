// Which doubles truncate toward zero into a 32-bit signed integer: the rule
// behind the gateways' check of a scalar and the conversion of the
// platforms whose doubles are IEEE double (platform/double_rules.hpp).  It
// is a test on the double itself, before any platform converts it, so that
// every build refuses and converts exactly the same values.
#ifndef INT32_RANGE_HPP
#define INT32_RANGE_HPP

namespace kernels {

// -2^31 - 1 < value < 2^31, both bounds exact in double; NaN: false.
inline bool truncatesIntoInt32(double value)
{
    return value > -2147483649.0 && value < 2147483648.0;
}

}  // namespace kernels

#endif
