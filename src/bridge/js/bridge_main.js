;(function () {
  @FREEZE_PROTOTYPE@

  // Pattern: how messages travel to the shell.
  ;(function () {
    function deepFreeze(object) {
      for (const name of Object.getOwnPropertyNames(object)) {
        const value = object[name]
        if (value && typeof value === 'object') deepFreeze(value)
      }
      return Object.freeze(object)
    }
    Object.defineProperty(window, '__ZORVA_PATTERN__', { value: deepFreeze({ pattern: 'brownfield' }) })
  })()

  // IPC: stamps each message with this run's invoke key and posts it.
  ;(function () {
    const __ZORVA_INVOKE_KEY__ = @INVOKE_KEY@
    const pattern = window.__ZORVA_PATTERN__.pattern
    Object.defineProperty(window, '__ZORVA_IPC__', {
      value: Object.freeze(function (message) {
        message.__ZORVA_INVOKE_KEY__ = __ZORVA_INVOKE_KEY__
        if (pattern === 'brownfield') {
          window.__ZORVA_POST_MESSAGE__(message)
        } else {
          console.error('[ZORVA] unsupported IPC pattern ' + pattern)
        }
      })
    })
  })()

  // Global page API.
  @GLOBAL_API@

  // Event listener support.
  @EVENT_LISTENER@

  // Core: callbacks, the invoke function and the page functions.
  ;(function () {
    if (window.__ZORVA__ === undefined) {
      window.__ZORVA__ = {}
    }

    window.__ZORVA__.convertFileSrc = function convertFileSrc(filePath, protocol = 'asset') {
      return protocol + '://localhost/' + encodeURIComponent(filePath)
    }

    window.__ZORVA__.transformCallback = function transformCallback(callback, once) {
      const identifier = window.crypto.getRandomValues(new Uint32Array(1))[0]
      const prop = '_' + identifier
      Object.defineProperty(window, prop, {
        value: function (result) {
          if (once) {
            Reflect.deleteProperty(window, prop)
          }
          return callback ? callback(result) : undefined
        },
        writable: false,
        configurable: true
      })
      return identifier
    }

    // Calls made before window.__ZORVA_IPC__ exists, sent in order once it does.
    const pending = []
    function sendWhenReady(message) {
      pending.push(message)
      if (pending.length !== 1) return
      const timer = setInterval(function () {
        if (window.__ZORVA_IPC__) {
          clearInterval(timer)
          pending.splice(0).forEach(function (queued) {
            window.__ZORVA_IPC__(queued)
          })
        }
      }, 50)
    }

    window.__ZORVA_INVOKE__ = function invoke(cmd, args = {}) {
      return new Promise(function (resolve, reject) {
        const callback = window.__ZORVA__.transformCallback(function (result) {
          resolve(result)
          Reflect.deleteProperty(window, '_' + error)
        }, true)
        const error = window.__ZORVA__.transformCallback(function (e) {
          reject(e)
          Reflect.deleteProperty(window, '_' + callback)
        }, true)

        if (typeof cmd === 'string') {
          args.cmd = cmd
        } else if (typeof cmd === 'object') {
          args = cmd
        } else {
          return reject(new Error('Invalid argument type.'))
        }

        const message = { ...args, callback: callback, error: error }
        if (window.__ZORVA_IPC__) {
          window.__ZORVA_IPC__(message)
        } else {
          sendWhenReady(message)
        }
      })
    }

    // Page functions.
    @PAGE_FUNCTIONS@
  })()

  // Event delivery support.
  @EVENT_DELIVERY@

  if (window.__ZORVA_INVOKE__) {
    window.__ZORVA_INVOKE__('__initialized', { url: window.location.href })
  }
})()
