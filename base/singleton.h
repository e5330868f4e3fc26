// Singleton<T>::get(): the one instance of T, created on first use (safely
// when threads race to it) and never destroyed, so that it outlives every
// static object that may still use it at exit.
#ifndef BASE_SINGLETON_H_
#define BASE_SINGLETON_H_

template <typename T>
class Singleton {
 public:
  static T* get() {
    static T* const instance = new T;
    return instance;
  }

  Singleton() = delete;
};

#endif  // BASE_SINGLETON_H_
