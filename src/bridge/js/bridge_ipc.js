Object.defineProperty(window, 'ipc', {value: Object.freeze({postMessage:function(x){window.webkit.messageHandlers[@HANDLER_NAME@].postMessage(x)}})})
