// A protocol instance of the fake firmware together with the object that serves it, so that a
// protocol function finds its object from the `self` pointer the caller passes.
#pragma once

template <typename PROTOCOL, typename OWNER>
struct BOUND_PROTOCOL {
  PROTOCOL protocol;  // First, so that &protocol is the address of the whole record.
  OWNER* owner;
};

template <typename OWNER, typename PROTOCOL>
OWNER& OwnerOf(const PROTOCOL* self) {
  return *reinterpret_cast<const BOUND_PROTOCOL<PROTOCOL, OWNER>*>(self)->owner;
}
